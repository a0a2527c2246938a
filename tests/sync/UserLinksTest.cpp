/*
 * Tests UserLinks against the calendar_link rows of a home tree. The fixture stores link rows for
 * users 5 and 6, and each test reads them back through UserLinks queries, through raw SQL on user
 * 5's file, or after removals. A pair is two rows, one per side, each naming its peer in pear_id
 * and the pair's shape in pear_type. The divided event D shows one calendar row standing against
 * two Cybozu rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/LinkKinds.hpp"
#include "support/HomeTreeFixture.hpp"
#include "sync/UserLinks.hpp"
#include "sync/support/DecisionPrinters.hpp"

using Orvy::LinkSide;
using Orvy::PearKind;
using Orvy::UserLinks;

namespace {

// User 5 holds a 1:1 pair K-S and an event D divided into S1 and S2 (its own row names the last
// schedule written); user 6 holds a pair of the same ids.
class UserLinksFile : public dbtest::HomeTreeFixture {
protected:
    // The same K-S pair goes to both users, so later tests can check that queries and removals on
    // user 5 leave user 6's rows alone.
    UserLinksFile() {
        for (int usersId : {5, 6}) {
            const UserLinks user(usersId);
            save(user, LinkSide::kCalendar, "K", "S", PearKind::kSingleToSingle);
            save(user, LinkSide::kCybozu, "S", "K", PearKind::kSingleToSingle);
        }
        // D's own row is written last and names only S2, so S1 is linked by nothing but its own
        // row.
        save(links, LinkSide::kCybozu, "S1", "D", PearKind::kSingleToMulti);
        save(links, LinkSide::kCybozu, "S2", "D", PearKind::kSingleToMulti);
        save(links, LinkSide::kCalendar, "D", "S2", PearKind::kSingleToMulti);
    }

    // Turns the enum side and kind into their stored texts and saves through the given user's
    // UserLinks, with status 10 and that user's id.
    static void save(const UserLinks& user, LinkSide side, const std::string& id, const std::string& pear,
                     PearKind kind) {
        Orvy::DB::CalendarLink row;
        row.status = 10;
        row.users_id = user.usersId();
        row.link_type = Orvy::DB::linkTypeText(side);
        row.link_id = id;
        row.pear_type = Orvy::DB::pearTypeText(kind);
        row.pear_id = pear;
        user.save(row);
    }

    // Reads user 5's file directly, so the stored texts are checked without going through
    // UserLinks' own translation.
    std::string column(const std::string& sql) {
        dbtest::RawDb raw(veskFile("data/users/5/calendar_link"));
        return raw.text(sql);
    }

    const UserLinks links{5};
};

TEST_F(UserLinksFile, KindsAreStoredAsTheirTexts) {
    EXPECT_EQ("ICALENDAR", column("SELECT link_type FROM calendar_link WHERE users_id=5 AND link_id='K'"));
    EXPECT_EQ("CYBOZU", column("SELECT link_type FROM calendar_link WHERE users_id=5 AND link_id='S'"));
    EXPECT_EQ("SINGLE_TO_SINGLE", column("SELECT pear_type FROM calendar_link WHERE users_id=5 AND link_id='K'"));
    EXPECT_EQ("SINGLE_TO_MULTI", column("SELECT pear_type FROM calendar_link WHERE link_id='D'"));
}

// sidsOfKey("D") yields S1 as well as S2 though D's row names only S2, so it goes by the Cybozu
// rows naming D. The three Cybozu ids are S, S1 and S2. A row not stored comes back as a row whose
// id is 0.
TEST_F(UserLinksFile, PairsAreFoundFromEitherRowAndOnlyForTheUser) {
    EXPECT_EQ((Orvy::DB::IdList{"K"}), links.keysOfSid("S"));
    EXPECT_EQ((Orvy::DB::IdList{"D"}), links.keysOfSid("S1"));
    EXPECT_EQ((Orvy::DB::IdList{"S1", "S2"}), links.sidsOfKey("D"));
    EXPECT_EQ((Orvy::DB::IdList{"D", "K"}), links.linkIds(LinkSide::kCalendar));
    EXPECT_EQ(3u, links.linkIds(LinkSide::kCybozu).size());
    EXPECT_EQ(0, links.row(LinkSide::kCalendar, "S")->id);
    EXPECT_EQ("S2", links.row(LinkSide::kCalendar, "D")->pear_id);
    EXPECT_EQ(2u, links.rowsNaming(LinkSide::kCybozu, "D")->size());
    EXPECT_TRUE(links.hasSidStartingAt({"S1"}, ""));
    EXPECT_FALSE(links.hasSidStartingAt({}, ""));
}

// isUnlinked looks both at the side's own row for the id and at rows of the other side naming it.
TEST_F(UserLinksFile, AnItemIsUnlinkedOnlyWhenNoRowKeepsOrNamesIt) {
    struct Case {
        LinkSide side;
        const char* id;
        bool unlinked;
    };
    const Case cases[] = {
        {LinkSide::kCalendar, "K", false},
        {LinkSide::kCybozu, "S", false},
        {LinkSide::kCalendar, "D", false},
        {LinkSide::kCybozu, "S2", false},
        // Named by no calendar row, kept by its own.
        {LinkSide::kCybozu, "S1", false},
        // An id of the other side is no item of this one.
        {LinkSide::kCybozu, "K", true},
        {LinkSide::kCalendar, "S", true},
        {LinkSide::kCalendar, "X", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.unlinked, links.isUnlinked(c.side, c.id)) << ::testing::PrintToString(c.side) << " " << c.id;
    }
    // Another user's rows link nothing of this user's.
    save(UserLinks(6), LinkSide::kCybozu, "T", "E", PearKind::kSingleToSingle);
    EXPECT_TRUE(links.isUnlinked(LinkSide::kCybozu, "T"));
    EXPECT_TRUE(links.isUnlinked(LinkSide::kCalendar, "E"));
}

// removeLinksOfSid("S") takes the K and S rows and leaves D's pair. An empty removeLinksOfMapKeys
// list changes nothing. Removing map key D then takes D's row and S2's, which leaves user 5 with
// no rows and user 6 untouched.
TEST_F(UserLinksFile, RemovingPairsTakesBothRowsOfEachAndNothingElse) {
    links.removeLinksOfSid("S");
    EXPECT_TRUE(links.isUnlinked(LinkSide::kCalendar, "K"));
    EXPECT_TRUE(links.isUnlinked(LinkSide::kCybozu, "S"));
    EXPECT_EQ((Orvy::DB::IdList{"S1", "S2"}), links.sidsOfKey("D"));
    EXPECT_EQ((Orvy::DB::IdList{"K"}), UserLinks(6).keysOfSid("S"));

    links.removeLinksOfSids({"S1"});
    EXPECT_EQ((Orvy::DB::IdList{"S2"}), links.sidsOfKey("D"));
    links.removeLinksOfMapKeys({});
    links.removeLinksOfMapKey("D");
    EXPECT_TRUE(links.linkIds(LinkSide::kCalendar).empty());
    EXPECT_TRUE(links.linkIds(LinkSide::kCybozu).empty());
    EXPECT_FALSE(UserLinks(6).linkIds(LinkSide::kCybozu).empty());
}

}  // namespace
