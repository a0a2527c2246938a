/*
 * Tests Path, which maps numeric codes to locations under a home folder supplied by a replaceable
 * home source. File codes (1 to 18 here) give a file path; resolving one creates the folders above
 * it but never the file itself. Folder codes (1001 and up here) give a folder, which is created.
 * The fixture points the home source at a temporary folder through a lambda that reads homeText on
 * every call, so a test can move the home between calls. findPath gives the same text without
 * touching the disk.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "db/Path.hpp"
#include "support/FrameFixtures.hpp"

using frametest::exists;
using Orvy::DB::Path;

namespace {

class PathCodes : public ::testing::Test {
protected:
    void SetUp() override {
        home = dir / "gw";
        boost::filesystem::create_directory(home);
        // setHomeSource returns the source it replaced. Keeping it lets TearDown put it back, so
        // later tests see the original home.
        previous = Path::setHomeSource([this] { return homeText; });
        // The lambda reads homeText only when Path calls it, so setting the text after installing
        // the source is enough.
        homeText = home;
    }
    void TearDown() override { Path::setHomeSource(previous); }

    frametest::TempFolder dir;
    std::string home;
    std::string homeText;
    Path::HomeSource previous;
};

}  // namespace

TEST_F(PathCodes, FileCodesResolveInsideTheTreeAndCreateTheirFoldersLevelByLevel) {
    struct Case {
        int code;
        const char* id;
        const char* relative;
    };
    const Case cases[] = {
        {1, nullptr, "vesk/data/system/system"},
        {2, nullptr, "vesk/data/users/users"},
        {3, "5", "vesk/data/users/5/user"},
        {4, "5", "vesk/data/users/5/auth"},
        {5, "5", "vesk/data/users/5/cybozu_user"},
        {6, "5", "vesk/data/users/5/calendar"},
        {7, "12", "vesk/data/users/12/calendar_link"},
        {8, nullptr, "vesk/data/users/session"},
        {10, "201402", "vesk/data/log/201402/system"},
        {12, nullptr, "vesk/bin/vesk.ini"},
        {13, nullptr, "vesk/bin/vesk.property"},
        {15, nullptr, "vesk/bin/vesk_dn.exe"},
        {16, nullptr, "vesk/bin/vesk_cd.exe"},
        {18, "5", "vesk/data/users/5/run_lock"},
        {17, nullptr, "data/version"},
    };
    for (const auto& c : cases) {
        // The tree is removed before each case, so the folder check below sees only what this one
        // code created.
        boost::filesystem::remove_all(home + "/vesk");
        const std::string path = c.id ? Path::getUserPath(c.code, c.id) : Path::getPath(c.code);
        EXPECT_EQ(path, home + "/" + c.relative) << c.code;
        EXPECT_FALSE(exists(path)) << "a file code never creates the file: " << c.code;
        const std::string parent = boost::filesystem::path(path).parent_path().string();
        // Every file code except 17 leaves its parent folder in place. Code 17 resolves to
        // data/version directly under home, outside vesk, and creates no folder.
        EXPECT_EQ(boost::filesystem::is_directory(parent), c.code != 17) << c.code;
    }
    // Code 17 lies outside the vesk folder and creates nothing there.
    EXPECT_FALSE(exists(home + "/vesk"));
}

TEST_F(PathCodes, FolderCodesAreCreated) {
    struct Case {
        int code;
        const char* id;
        const char* relative;
    };
    const Case cases[] = {
        {1001, nullptr, ""},
        {1002, nullptr, "/vesk"},
        {1003, nullptr, "/vesk/bin"},
        {1004, nullptr, "/vesk/data"},
        {1005, nullptr, "/vesk/data/system"},
        {1006, nullptr, "/vesk/data/users"},
        {1007, "5", "/vesk/data/users/5"},
        {1009, nullptr, "/vesk/data/backup"},
        {1010, "5", "/vesk/data/backup/5"},
        {1011, nullptr, "/vesk/data/log"},
        {1012, "201402", "/vesk/data/log/201402"},
        {1013, nullptr, "/vesk/page"},
    };
    for (const auto& c : cases) {
        const std::string path = c.id ? Path::getUserPath(c.code, c.id) : Path::getPath(c.code);
        // Code 1001 is the home folder itself, so its relative part is empty.
        EXPECT_EQ(path, home + c.relative) << c.code;
        EXPECT_TRUE(boost::filesystem::is_directory(path)) << c.code;
    }
    // getLogPath puts its second argument as a folder under the log folder and its first argument
    // as the name inside it.
    EXPECT_EQ(Path::getLogPath("5", "201402"), home + "/vesk/data/log/201402/5");
}

TEST_F(PathCodes, UnknownCodesGiveTheVeskFolder) {
    // Code 9 lies in the file range but has no entry, so it returns the vesk folder without
    // creating it. Code 1999 in the folder range returns the same path and does create it.
    EXPECT_EQ(Path::getPath(9), home + "/vesk");
    EXPECT_FALSE(exists(home + "/vesk")) << "a file-range code creates nothing";
    EXPECT_EQ(Path::getPath(1999), home + "/vesk");
    EXPECT_TRUE(boost::filesystem::is_directory(home + "/vesk"));
}

TEST_F(PathCodes, HomeEndingInASeparatorGivesNoDoubledSeparator) {
    // A trailing separator on the home text must be absorbed, so the joined path contains no "//".
    homeText = home + "/";
    const std::string path = Path::getUserPath(6, "5");
    EXPECT_EQ(path, home + "/vesk/data/users/5/calendar");
    EXPECT_EQ(path.find("//"), std::string::npos);
}

TEST_F(PathCodes, RepeatedResolutionCreatesNothingNew) {
    const std::string first = Path::getUserPath(7, "5");
    // The write time is taken after the first call. An unchanged time after the second call shows
    // that no entry was added to or removed from the user's folder.
    const auto stamp = boost::filesystem::last_write_time(home + "/vesk/data/users/5");
    EXPECT_EQ(Path::getUserPath(7, "5"), first);
    EXPECT_EQ(boost::filesystem::last_write_time(home + "/vesk/data/users/5"), stamp);
    EXPECT_FALSE(exists(first));
}

TEST_F(PathCodes, AFileWhereAFolderBelongsRaisesTheFileSystemError) {
    boost::filesystem::create_directories(home + "/vesk");
    // A plain file at vesk/data blocks the creation of data/system, so code 1 raises the file
    // system error instead of returning a path.
    frametest::writeFile(home + "/vesk/data", "not a folder");
    EXPECT_THROW(Path::getPath(1), boost::filesystem::filesystem_error);
    // A missing home folder is not created on the way to the vesk folder.
    homeText = dir / "absent";
    // Folders are created level by level from home downward, and home itself is not among them, so
    // creating vesk under an absent home fails.
    EXPECT_THROW(Path::getPath(12), boost::filesystem::filesystem_error);
    EXPECT_FALSE(exists(dir / "absent"));
}

TEST_F(PathCodes, FindingAPathCreatesNoFolderAndLaterResolutionsStillDo) {
    // findPath leaves the disk untouched, even when the home folder is absent, and does not stop a
    // later getPath from creating folders.
    EXPECT_EQ(Path::findPath(12), home + "/vesk/bin/vesk.ini");
    EXPECT_FALSE(exists(home + "/vesk"));
    homeText = dir / "absent";
    EXPECT_EQ(Path::findPath(12), dir / "absent/vesk/bin/vesk.ini");
    EXPECT_FALSE(exists(dir / "absent"));
    homeText = home;
    EXPECT_EQ(Path::getPath(12), home + "/vesk/bin/vesk.ini");
    EXPECT_TRUE(boost::filesystem::is_directory(home + "/vesk/bin"));
}
