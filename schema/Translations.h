#pragma once

#include <QString>

#include <span>

namespace cafe::engine {

// One text of the workstation client, keyed as the client looks it up.
struct TranslationText {
    const char* key;
    const char* english;
    const char* german;
};

// The texts an installation puts into Tbl_Translations, in the order they are inserted.
std::span<const TranslationText> clientTranslations();

// A text of the table above by its key: the German or the English one; the key itself when there is none.
QString builtInText(const QString& key, bool german);

QString englishLanguage();
QString germanLanguage();

} // namespace cafe::engine
