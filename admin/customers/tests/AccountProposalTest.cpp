/*
 * Checks proposedUserName against a table of name pairs covering both name forms, empty first
 * names, an empty separator and non-ASCII initials.
 */
#include "admin/customers/AccountProposal.h"

#include <gtest/gtest.h>

namespace cafe::admin {
namespace {

TEST(AccountProposalTest, NamesFollowTheFormAndTheSeparator)
{
    struct Case {
        const char* first;
        const char* last;
        bool firstAndLast;
        const char* separator;
        const char* proposal;
    };
    // The short form takes the first name's initial, and with no first name it drops the separator
    // too; the full form keeps it.
    for (const Case& c : {Case{"Anna", "Muster", true, ".", "Anna.Muster"}, Case{"Anna", "Muster", false, ".", "A.Muster"},
             Case{"", "Muster", true, ".", ".Muster"}, Case{"", "Muster", false, ".", "Muster"},
             Case{"Anna", "Muster", true, "", "AnnaMuster"}, Case{"Änne", "Öz", false, "_", "Ä_Öz"}})
        EXPECT_EQ(proposedUserName(QString::fromUtf8(c.first), QString::fromUtf8(c.last), c.firstAndLast,
                      QString::fromUtf8(c.separator)),
            QString::fromUtf8(c.proposal))
            << c.first << "/" << c.last;
}

} // namespace
} // namespace cafe::admin
