#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace cafe::seat {

// Removes the user's mailbox from the mail spool (Debian's /var/mail), while none of the user's processes runs: the
// customer may have opened it to all, hung ACLs or attributes on it, or written into it, none of which emptying it
// undoes; the mail system makes it anew, as it makes mailboxes, with the next letter. Only an entry the user owns
// goes, removed by its name in the spool opened without following a link; anything else there stays untouched. A
// plain file is emptied, made root's and shut before its name goes: a hard link the customer made elsewhere (into a
// friend's folder) would keep the inode with the mail and the rights he hung on it.
// False when his entry stays (named in the log).
bool removeMailboxOf(const QByteArray& name, uid_t uid, const char* spool = "/var/mail");

} // namespace cafe::seat
