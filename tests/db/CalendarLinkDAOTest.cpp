/*
 * Tests CalendarLinkDAO against a fresh SQLite file in a temporary folder. The fixture points the
 * DAO at the file in SetUp, builds rows with link() and add(), and reads the results back through
 * a separate raw connection in remaining(). A ScopedSleeper records every requested pause, so
 * tests can check that no call waited. The tests after the fixture check the table text and the
 * two indexes that setPath gives a new file, a file whose table has no indexes, and a file whose
 * table lacks the indexed columns.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/CalendarLinkDAO.hpp"
#include "db/DaoExceptions.hpp"
#include "platform/Sleeper.hpp"
#include "support/DbTempFolder.hpp"

using Orvy::DB::CalendarLink;
using Orvy::DB::CalendarLinkDAO;
using Orvy::DB::IdList;

namespace {

class CalendarLinkTable : public ::testing::Test {
protected:
    // Each test gets its own file. setPath comes before any DAO call, and the index tests below
    // show that it alone creates the table and its indexes.
    void SetUp() override { dao.setPath(folder.file("calendar_link")); }

    CalendarLink link(int usersId, const std::string& type, const std::string& linkId, const std::string& pearId,
                      const std::string& start = "20140201T090000") {
        CalendarLink l;
        l.status = 10;
        l.users_id = usersId;
        l.link_type = type;
        l.link_id = linkId;
        // The peer type is always the other type, so an ICALENDAR link pairs with CYBOZU; the
        // tests expect pear_type "CYBOZU" for an ICALENDAR row.
        l.pear_type = type == "ICALENDAR" ? "CYBOZU" : "ICALENDAR";
        l.pear_id = pearId;
        l.update_tz = "20140101T000000Z";
        // start has a default so that existsByStartTz tests can match the usual start without
        // passing it.
        l.start_tz = start;
        l.end_tz = "20140201T100000";
        return l;
    }
    void add(int usersId, const std::string& type, const std::string& linkId, const std::string& pearId,
             const std::string& start = "20140201T090000") {
        dao.insert(link(usersId, type, linkId, pearId, start));
    }
    // Remaining link ids of the file, in row order.
    std::string remaining() {
        dbtest::RawDb raw(folder.file("calendar_link"));
        // Joins each row as users:type:link with spaces, in id order, so a single CYBOZU row with
        // link 1 of user 5 reads "5:CYBOZU:1".
        return raw.text(
            "SELECT group_concat(users_id || ':' || link_type || ':' || link_id, ' ') FROM "
            "(SELECT * FROM calendar_link ORDER BY id)");
    }

    dbtest::DbTempFolder folder;
    // Each pause requested while the fixture lives is pushed here, and tests expect the list to
    // stay empty.
    std::vector<unsigned int> pauses;
    platform::ScopedSleeper sleeper{[this](unsigned int ms) { pauses.push_back(ms); }};
    // dao is declared last, so it is destroyed before the sleeper and the folder.
    CalendarLinkDAO dao;
};

TEST_F(CalendarLinkTable, InsertedRowIsFoundByLinkIdWithEveryColumn) {
    add(5, "ICALENDAR", "u:abc", "1234");
    auto found = dao.findByLinkId(5, "ICALENDAR", "u:abc");
    // The id is 1 because this is the first row of an empty table with an INTEGER PRIMARY KEY.
    EXPECT_EQ(1, found->id);
    EXPECT_EQ(10, found->status);
    EXPECT_EQ(5, found->users_id);
    EXPECT_EQ("u:abc", found->link_id);
    EXPECT_EQ("ICALENDAR", found->link_type);
    EXPECT_EQ("1234", found->pear_id);
    EXPECT_EQ("CYBOZU", found->pear_type);
    EXPECT_EQ("20140101T000000Z", found->update_tz);
    EXPECT_EQ("20140201T090000", found->start_tz);
    EXPECT_EQ("20140201T100000", found->end_tz);
    EXPECT_EQ(0, found->version_no);
    // A lookup that finds no row still returns an object, with id 0. Both the user and the type
    // narrow the match.
    EXPECT_EQ(0, dao.findByLinkId(6, "ICALENDAR", "u:abc")->id);
    EXPECT_EQ(0, dao.findByLinkId(5, "CYBOZU", "u:abc")->id);
}

TEST_F(CalendarLinkTable, EmptyTextsAreStoredAsEmptyTextsNotNull) {
    CalendarLink l = link(5, "CYBOZU", "1", "k");
    l.update_tz.clear();
    dao.insert(l);
    dbtest::RawDb raw(folder.file("calendar_link"));
    // RawDb shows NULL as "<null>", so an empty string here proves that '' was bound rather than
    // NULL.
    EXPECT_EQ("", raw.text("SELECT update_tz FROM calendar_link"));
}

TEST_F(CalendarLinkTable, NullColumnsReadAsEmptyAndZero) {
    dbtest::RawDb raw(folder.file("calendar_link"));
    // Leaves start_tz and version_no NULL, which the DAO reads as "" and 0.
    raw.exec(
        "INSERT INTO calendar_link(users_id,link_id,link_type,pear_id,pear_type) VALUES(5,'k','ICALENDAR','p','CYBOZU')");
    auto found = dao.findByLinkId(5, "ICALENDAR", "k");
    EXPECT_EQ("", found->start_tz);
    EXPECT_EQ(0, found->version_no);
}

TEST_F(CalendarLinkTable, TwoRowsForOneLinkIdRaiseWithAnEmptyMessage) {
    add(5, "ICALENDAR", "k", "1");
    // insert does not refuse a second row with the same user, type and link id. Only the lookup
    // fails, with an empty message.
    add(5, "ICALENDAR", "k", "2");
    try {
        dao.findByLinkId(5, "ICALENDAR", "k");
        FAIL();
    } catch (const Orvy::DB::SelectException& e) {
        EXPECT_STREQ("", e.what());
    }
}

TEST_F(CalendarLinkTable, FindByPearIdReturnsEveryMatchingRow) {
    add(5, "CYBOZU", "1", "k");
    add(5, "CYBOZU", "2", "k");
    add(5, "CYBOZU", "3", "k");
    add(5, "CYBOZU", "4", "other");
    add(6, "CYBOZU", "5", "k");
    // Only user 5's CYBOZU rows with pear_id k match, in row order, so 3 of the 5 rows are
    // returned. A miss gives an empty list.
    auto found = dao.findByPearId(5, "CYBOZU", "k");
    ASSERT_EQ(3u, found->size());
    EXPECT_EQ("1", (*found)[0]->link_id);
    EXPECT_EQ("3", (*found)[2]->link_id);
    EXPECT_TRUE(dao.findByPearId(5, "CYBOZU", "none")->empty());
}

TEST_F(CalendarLinkTable, UpdateOfAMissingRowRaisesAndWritesNothing) {
    add(5, "CYBOZU", "1", "k");
    // Id 0 and the unused id 7 both raise with the same message, and the row stays unchanged. An
    // update with the existing id 1 then succeeds.
    for (int id : {0, 7}) {
        CalendarLink l = link(5, "CYBOZU", "changed", "k");
        l.id = id;
        try {
            dao.update(l);
            FAIL() << id;
        } catch (const Orvy::DB::UpdateException& e) {
            EXPECT_STREQ("remove invalid argment [id is null]", e.what());
        }
    }
    EXPECT_EQ("5:CYBOZU:1", remaining());
    CalendarLink l = link(5, "CYBOZU", "changed", "k2");
    l.id = 1;
    dao.update(l);
    EXPECT_EQ("k2", dao.findByLinkId(5, "CYBOZU", "changed")->pear_id);
}

TEST_F(CalendarLinkTable, RemovalByRowIdTakesThatRowAndAMissingIdRaises) {
    add(5, "CYBOZU", "1", "k");
    add(5, "CYBOZU", "2", "k");
    EXPECT_THROW(dao.remove(0), Orvy::DB::UpdateException);
    dao.remove(1);
    EXPECT_EQ("5:CYBOZU:2", remaining());
}

TEST_F(CalendarLinkTable, RemovalsAreScopedToUserAndType) {
    add(5, "ICALENDAR", "a", "1");
    add(5, "ICALENDAR", "b", "2");
    add(5, "ICALENDAR", "c", "3");
    add(5, "CYBOZU", "a", "x");
    add(6, "ICALENDAR", "b", "4");
    // Removes a and b only for user 5's ICALENDAR rows, so the CYBOZU a and user 6's b remain.
    // Pear id 3 then takes c, and 4 matches nothing because it belongs to user 6.
    dao.removeByLinkId({"a", "b"}, 5, "ICALENDAR");
    EXPECT_EQ("5:ICALENDAR:c 5:CYBOZU:a 6:ICALENDAR:b", remaining());
    dao.removeByPearId({"3", "4"}, 5, "ICALENDAR");
    EXPECT_EQ("5:CYBOZU:a 6:ICALENDAR:b", remaining());
    // Empty id lists raise, and the check after them shows that nothing was deleted.
    EXPECT_THROW(dao.removeByLinkId({}, 5, "ICALENDAR"), Orvy::DB::UpdateException);
    EXPECT_THROW(dao.removeByPearId({}, 5, "ICALENDAR"), Orvy::DB::UpdateException);
    EXPECT_EQ("5:CYBOZU:a 6:ICALENDAR:b", remaining());
}

TEST_F(CalendarLinkTable, LongIdListsAreRemovedWhole) {
    IdList ids;
    dao.inTransaction([&] {
        // Inserts 1200 rows in one transaction. A single removeByLinkId call must take all of them
        // and leave only the row kept.
        for (int i = 0; i < 1200; ++i) {
            ids.push_back("k" + std::to_string(i));
            add(5, "ICALENDAR", ids.back(), std::to_string(i));
        }
        add(5, "ICALENDAR", "kept", "x");
    });
    // The ids are passed in reverse order, and the match still holds.
    EXPECT_TRUE(dao.existsByStartTz(IdList(ids.rbegin(), ids.rend()), "20140201T090000", 5));
    dao.inTransaction([&] { dao.removeByLinkId(ids, 5, "ICALENDAR"); });
    EXPECT_EQ("5:ICALENDAR:kept", remaining());
}

TEST_F(CalendarLinkTable, LinkIdsAreDistinctAndAppended) {
    add(5, "ICALENDAR", "a", "1");
    add(5, "ICALENDAR", "a", "2");
    add(5, "ICALENDAR", "b", "3");
    add(5, "CYBOZU", "c", "a");
    IdList ids{"before"};
    // findLinkIds appends to the list and keeps "before". The two rows with link a give one entry,
    // and the CYBOZU row is not included. Only the appended part is sorted, because the order of
    // results is not fixed.
    dao.findLinkIds("ICALENDAR", 5, ids);
    std::sort(ids.begin() + 1, ids.end());
    EXPECT_EQ((IdList{"before", "a", "b"}), ids);
}

TEST_F(CalendarLinkTable, PairedIdsUniteBothHalvesWithoutDuplicates) {
    // Schedule 100 is split over the events e1 and e2; e1's own row also names 100.
    add(5, "ICALENDAR", "e1", "100");
    add(5, "ICALENDAR", "e2", "100");
    add(5, "CYBOZU", "100", "e1");
    add(5, "CYBOZU", "100", "e2");
    add(5, "CYBOZU", "100", "e3");
    add(6, "ICALENDAR", "e9", "100");
    IdList ids;
    // The ICALENDAR rows with pear_id 100 give e1 and e2, and the CYBOZU rows with link_id 100
    // give their pear ids e1, e2 and e3. The union is e1, e2, e3, and user 6's e9 is left out.
    dao.findPairedIds("100", ids, 5, "ICALENDAR", "CYBOZU");
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((IdList{"e1", "e2", "e3"}), ids);
    ids.clear();
    dao.findPairedIds("nothing", ids, 5, "ICALENDAR", "CYBOZU");
    EXPECT_TRUE(ids.empty());
}

TEST_F(CalendarLinkTable, AStartIsFoundOnlyAmongTheGivenIdsOfTheUser) {
    add(5, "ICALENDAR", "a", "1", "20140201T090000");
    add(6, "ICALENDAR", "b", "2", "20140201T100000");
    // An empty id list never matches. "x" is absent but "a" matches, a wrong start fails, and "b"
    // belongs to user 6.
    EXPECT_FALSE(dao.existsByStartTz({}, "20140201T090000", 5));
    EXPECT_TRUE(dao.existsByStartTz({"x", "a"}, "20140201T090000", 5));
    EXPECT_FALSE(dao.existsByStartTz({"a"}, "20140201T100000", 5));
    EXPECT_FALSE(dao.existsByStartTz({"b"}, "20140201T100000", 5));
}

// Ids come from iCalendar UIDs and groupware replies: none of them may change what a statement does.
TEST_F(CalendarLinkTable, HostileIdsMatchOnlyTheirOwnRows) {
    const IdList hostile{"a'b", "a\"b", "link_id", "x\") OR 1=1 OR (\"", "pear_id", "'"};
    // Each pass inserts three rows and ends by removing the last one, so the next pass starts from
    // an empty table.
    for (const std::string& id : hostile) {
        SCOPED_TRACE(id);
        dao.inTransaction([&] {
            add(5, "ICALENDAR", "plain", "p");
            add(5, "ICALENDAR", id, "q");
            // The hostile text is also this row's pear_id and start_tz.
            add(5, "CYBOZU", "s", id, id);
        });
        EXPECT_EQ(id, dao.findByLinkId(5, "ICALENDAR", id)->link_id);
        EXPECT_EQ(1u, dao.findByPearId(5, "CYBOZU", id)->size());
        EXPECT_TRUE(dao.existsByStartTz({"s"}, id, 5));
        // The row whose link id is the hostile text has the default start, not that text, so there
        // is no match.
        EXPECT_FALSE(dao.existsByStartTz({id}, id, 5));
        EXPECT_FALSE(dao.existsByStartTz({id, "plain"}, "x\" OR 1=1 OR \"", 5));
        IdList paired;
        // With the types swapped, the CYBOZU rows with pear_id id give "s", and the ICALENDAR rows
        // with link_id id give their pear "q".
        dao.findPairedIds(id, paired, 5, "CYBOZU", "ICALENDAR");
        std::sort(paired.begin(), paired.end());
        EXPECT_EQ((IdList{"q", "s"}), paired);

        dao.removeByLinkId({id}, 5, "ICALENDAR");
        EXPECT_EQ("5:ICALENDAR:plain 5:CYBOZU:s", remaining());
        dao.removeByPearId({id}, 5, "CYBOZU");
        EXPECT_EQ("5:ICALENDAR:plain", remaining());
        dao.remove(dao.findByLinkId(5, "ICALENDAR", "plain")->id);
    }
    // No call in any pass asked for a pause.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(CalendarLinkTable, TableWithMissingColumnsRaisesOutOfRangeOnRead) {
    dbtest::DbTempFolder other;
    {
        dbtest::RawDb raw(other.file("calendar_link"));
        raw.exec(
            "CREATE TABLE calendar_link(id INTEGER PRIMARY KEY, status INTEGER, users_id INTEGER, link_id TEXT, "
            "link_type TEXT, pear_id TEXT)");
        raw.exec("INSERT INTO calendar_link VALUES(1,10,5,'k','ICALENDAR','p')");
    }
    CalendarLinkDAO short_;
    // The existing table lacks pear_type and the later columns. Reading a row then raises
    // SQLITE_RANGE, and setPath adds no columns.
    short_.setPath(other.file("calendar_link"));
    try {
        short_.findByLinkId(5, "ICALENDAR", "k");
        FAIL();
    } catch (const sqlitepp::QueryException& e) {
        EXPECT_EQ(SQLITE_RANGE, e.code());
    }
    EXPECT_TRUE(pauses.empty());
}

}  // namespace

namespace {

// This exact text, spacing included, must match what sqlite_master holds for a file the DAO
// creates.
const char* const kLinkTableSql =
    "CREATE TABLE calendar_link(  id INTEGER PRIMARY KEY, status INTEGER NOT NULL DEFAULT 0, users_id INTEGER NOT "
    "NULL, link_id TEXT NOT NULL, link_type TEXT NOT NULL, pear_id TEXT NOT NULL, pear_type TEXT NOT NULL, "
    "update_tz TEXT, start_tz TEXT, end_tz TEXT, version_no INTEGER)";

// Lists the table's indexes sorted by name. With no index, group_concat gives NULL, which reads as
// "<null>".
std::string indexes(dbtest::RawDb& raw) {
    return raw.text(
        "SELECT group_concat(name || '=' || sql, ' | ') FROM (SELECT name, sql FROM sqlite_master "
        "WHERE type='index' AND tbl_name='calendar_link' ORDER BY name)");
}

const char* const kIndexes =
    "calendar_link_link_id=CREATE INDEX calendar_link_link_id ON calendar_link(link_id) | "
    "calendar_link_pear_id=CREATE INDEX calendar_link_pear_id ON calendar_link(pear_id)";

TEST(CalendarLinkIndexes, NewFileGetsTheTableTextAndBothIndexes) {
    dbtest::DbTempFolder folder;
    CalendarLinkDAO dao;
    dao.setPath(folder.file("calendar_link"));
    dbtest::RawDb raw(folder.file("calendar_link"));
    EXPECT_EQ(kLinkTableSql, raw.text("SELECT sql FROM sqlite_master WHERE type='table' AND name='calendar_link'"));
    EXPECT_EQ(kIndexes, indexes(raw));
}

TEST(CalendarLinkIndexes, FileMadeWithoutThemGetsThemAndKeepsItsRows) {
    dbtest::DbTempFolder folder;
    {
        dbtest::RawDb raw(folder.file("calendar_link"));
        raw.exec(kLinkTableSql);
        raw.exec(
            "INSERT INTO calendar_link (status,users_id,link_id,link_type,pear_id,pear_type) "
            "VALUES(10,5,'k','ICALENDAR','p','CYBOZU'), (10,5,'p','CYBOZU','k','ICALENDAR')");
    }
    CalendarLinkDAO dao;
    dao.setPath(folder.file("calendar_link"));
    IdList ids;
    // The ICALENDAR row with link k gives pear p, and the CYBOZU row with pear k gives link p, so
    // the union holds only p.
    dao.findPairedIds("k", ids, 5, "CYBOZU", "ICALENDAR");
    EXPECT_EQ(IdList{"p"}, ids);
    dbtest::RawDb raw(folder.file("calendar_link"));
    EXPECT_EQ(kLinkTableSql, raw.text("SELECT sql FROM sqlite_master WHERE type='table' AND name='calendar_link'"));
    EXPECT_EQ(kIndexes, indexes(raw));
    // Adding the indexes keeps both existing rows.
    EXPECT_EQ(2, raw.count("SELECT count(*) FROM calendar_link"));
}

// A table of an older layout without the columns is still read as before, without waiting.
TEST(CalendarLinkIndexes, TableWithoutTheColumnsOpensWithoutThemAndWithoutPauses) {
    dbtest::DbTempFolder folder;
    {
        dbtest::RawDb raw(folder.file("calendar_link"));
        // The table has no link_id or pear_id column. Opening it must still add no index and ask
        // for no pause.
        raw.exec("CREATE TABLE calendar_link(id INTEGER PRIMARY KEY, status INTEGER, users_id INTEGER)");
    }
    std::vector<unsigned int> pauses;
    platform::ScopedSleeper sleeper{[&](unsigned int ms) { pauses.push_back(ms); }};
    CalendarLinkDAO dao;
    dao.setPath(folder.file("calendar_link"));
    dbtest::RawDb raw(folder.file("calendar_link"));
    EXPECT_EQ("<null>", indexes(raw));
    EXPECT_TRUE(pauses.empty());
}

}  // namespace
