#pragma once

#include <QByteArray>

namespace cafe {

// The pages of a print document: a PDF's page count, a PostScript file's %%Pages comment. 0 when it cannot be told.
int countDocumentPages(const QByteArray& document);

} // namespace cafe
