/*
 * Tests looking up settings by code. SystemService reads the system table first. When the table
 * gives no row or an empty value, it reads the settings file, taking the part of the code before
 * the first dot as the section and the next part as the key. A code without a dot gives an empty
 * string. SystemDAO is also tested alone, on a hand-made file whose table lacks the unique
 * constraint.
 */
#include <gtest/gtest.h>

#include "app/CodePage.hpp"
#include "db/DaoExceptions.hpp"
#include "db/SystemService.hpp"
#include "support/HomeTreeFixture.hpp"

namespace {

class SystemService : public dbtest::HomeTreeFixture {
protected:
    void SetUp() override {
        // The first lookup creates the system file and its table, so the raw inserts below can
        // follow.
        service.getValue("");
        dbtest::RawDb raw(veskFile("data/system/system"));
        raw.exec("INSERT INTO system(code,value) VALUES('SETTINGS.SYNCHRONIZE_PERIOD_DAY_BEGIN','5')");
        raw.exec("INSERT INTO system(code,value) VALUES('SETTINGS.RESYNCHRONIZE','')");
        raw.exec("INSERT INTO system(code,value) VALUES('NODOT','')");
    }
    Orvy::Service::SystemService service;
};

TEST_F(SystemService, ACodeIsReadFromTheTableFirstThenFromTheSettingsFile) {
    writeIni(
        "[SETTINGS]\nSYNCHRONIZE_PERIOD_DAY_BEGIN=9\nRESYNCHRONIZE=false\nNODOT=x\nSYNCHRONIZE_PERIOD_DAY_END=4\n"
        "[OTHER]\nKEY=other\n");
    struct Case {
        const char* code;
        const char* value;
    };
    // BEGIN gives 5 from the table although the file says 9. RESYNCHRONIZE is empty in the table,
    // so the file's false is used. NODOT gives empty although the file has that key, and a third
    // part of a code is ignored.
    for (const Case& c : {Case{"SETTINGS.SYNCHRONIZE_PERIOD_DAY_BEGIN", "5"}, Case{"SETTINGS.RESYNCHRONIZE", "false"},
                          Case{"SETTINGS.SYNCHRONIZE_PERIOD_DAY_END", "4"}, Case{"OTHER.KEY.IGNORED", "other"},
                          Case{"SETTINGS.MISSING", ""}, Case{"NODOT", ""}, Case{"", ""}}) {
        EXPECT_EQ(c.value, service.getValue(c.code)) << c.code;
    }
}

TEST_F(SystemService, MissingSettingsFileGivesEmpty) {
    // Without a settings file, an empty table value stays empty, while a filled one is still
    // returned.
    EXPECT_EQ("", service.getValue("SETTINGS.RESYNCHRONIZE"));
    EXPECT_EQ("5", service.getValue("SETTINGS.SYNCHRONIZE_PERIOD_DAY_BEGIN"));
}

// A system file made elsewhere may lack the UNIQUE on code; two rows for one code are an error.
TEST(SystemTable, TwoRowsForOneCodeRaiseTheJapaneseMessage) {
    dbtest::DbTempFolder folder;
    {
        dbtest::RawDb raw(folder.file("system"));
        raw.exec(
            "CREATE TABLE system(id INTEGER PRIMARY KEY, status INTEGER, code TEXT, value TEXT, version_no INTEGER)");
        raw.exec("INSERT INTO system(code,value) VALUES('SETTINGS.RESYNCHRONIZE','0'),('SETTINGS.RESYNCHRONIZE','1')");
    }
    Orvy::DB::SystemDAO dao;
    dao.setPath(folder.file("system"));
    // A code without a row gives an empty string, not an error.
    EXPECT_EQ("", dao.getValue("SETTINGS.OTHER"));
    try {
        dao.getValue("SETTINGS.RESYNCHRONIZE");
        FAIL();
    } catch (const Orvy::DB::SelectException& e) {
        // The fixed multi-row message is compared after conversion through utf8ToSjis.
        EXPECT_EQ(Orvy::utf8ToSjis("2つ以上のデータを取得しました"), e.what());
    }
}

}  // namespace
