/*
 * Keeps the English and German wording of the workstation client in one constant table and gives
 * access to it in two ways: as a whole, in table order, or one text at a time by key. Both ways
 * read the same entries, so a changed wording reaches both. The two functions at the end name the
 * languages, with the same spelling that the schema test expects in the Language column of
 * Tbl_Translations. Nothing here changes at run time, so the functions can be called in any order.
 */
#include "schema/Translations.h"

namespace cafe::engine {

namespace {

// "$" is filled in by the client at run time (a price, a time, a cost).
constexpr TranslationText texts[] = {
    // Login window
    {"lblUserName", "&User Name:", "&Benutzername:"},
    {"lblPassword", "&Password:", "&Passwort:"},
    {"lblSelectLanguage", "Select a Language", "Sprache wählen:"},
    // Shared by several windows: the same key sets every window's button
    {"CmdOK", "&OK", "&OK"},
    {"cmdCancel", "&Cancel", "&Abbrechen"},
    {"cmdDelete", "&Delete", "&Löschen"},
    // User window
    {"cmdLogoff", "Log&off", "&Abmelden"},
    {"lblDescriptionTimeRemaining", "Time Remaining:", "Restzeit:"},
    {"lblDescriptionAmountRemaining", "Amount Remaining:", "Restguthaben:"},
    {"cmdChangePassword", "Change Password", "Passwort ändern"},
    {"cmdOrder", "Order", "Bestellen"},
    {"lblDescriptionRate", "Your Rate:", "Ihr Tarif:"},
    {"cmdPhoneCall", "Phone Call", "Telefonieren"},
    // Order window; its title is also shown as the window's message line
    {"frmOrders", "Please choose your items", "Bitte wählen Sie Ihre Artikel"},
    {"lblQuickFind", "Quick Find", "Schnellsuche"},
    {"lblQuantity", "Quantity", "Menge"},
    {"cmdAdd", "&Add to Order", "&Zur Bestellung"},
    {"lblAvailableItems", "Available Items", "Verfügbare Artikel"},
    {"frameOrderStatus", "Order Status", "Bestellung"},
    {"frameStockItems", "Stock Items", "Artikel"},
    {"OrderCol0", "ID", "Nr."},
    {"OrderCol1", "Item Name", "Artikel"},
    {"OrderCol2", "Single Price", "Einzelpreis"},
    {"OrderCol3", "Quantity", "Menge"},
    {"OrderCol4", "Total Price", "Gesamtpreis"},
    // Password change window
    {"frmChangePassword", "Change Password", "Passwort ändern"},
    {"lblNewPassword", "New Password", "Neues Passwort"},
    {"lblConfirmPassword", "Confirm Password", "Passwort bestätigen"},
    // Call window, page window
    {"frmCallInfo", "Zorvane - Call", "Zorvane - Telefonat"},
    {"cmdClose", "&Close", "&Schließen"},
    // Messages
    {"MSG_QUESTION_USER_LOGOUT", "Do you really want to log off?", "Möchten Sie sich wirklich abmelden?"},
    {"MSG_USER_LOGOUT_5_MINUTES", "Your credit lasts only 5 more minutes. Please top up your account at the counter.",
     "Ihr Guthaben reicht nur noch für 5 Minuten. Bitte laden Sie Ihr Konto an der Theke auf."},
    {"MSG_USER_LOGOUT_1_MINUTES", "Your credit lasts only 1 more minute. You will be logged off shortly.",
     "Ihr Guthaben reicht nur noch für 1 Minute. Sie werden gleich abgemeldet."},
    {"MSG_USER_LOGOUT_NO_MORE_MONEY", "Your credit is used up. You have been logged off.",
     "Ihr Guthaben ist aufgebraucht. Sie wurden abgemeldet."},
    {"MSG_ADMIN_LOGOUT", "Your session has been ended at the counter.",
     "Ihre Sitzung wurde an der Theke beendet."},
    {"MSG_LOGIN_FAILURE", "Login failed. Please check your user name and password.",
     "Anmeldung fehlgeschlagen. Bitte prüfen Sie Benutzername und Passwort."},
    {"MSG_LOGIN_WAIT_1_SECOND", "Login refused. The next try is checked in 1 second.",
     "Anmeldung abgelehnt. Der nächste Versuch wird in 1 Sekunde geprüft."},
    {"MSG_LOGIN_WAIT_SECONDS", "Login refused. The next try is checked in $ seconds.",
     "Anmeldung abgelehnt. Der nächste Versuch wird in $ Sekunden geprüft."},
    {"MSG_NO_STAFF_PASSWORD",
     "No staff password is set on this workstation, so the staff door stays closed. Start the workstation as the "
     "README says (scripts/run.sh client) to set one.",
     "Auf diesem Arbeitsplatz ist kein Passwort für das Personal gesetzt, daher bleibt dessen Zugang geschlossen. "
     "Starten Sie den Arbeitsplatz wie in der README beschrieben (scripts/run.sh client), um eines zu setzen."},
    {"MSG_LOGIN_NOT_CHECKED", "Your login cannot be checked at the moment. Please ask at the counter.",
     "Ihre Anmeldung kann gerade nicht geprüft werden. Bitte fragen Sie an der Theke."},
    {"MSG_TRANSFER_FAILED",
     "The Data transfer between Client and Server failed. Some application features will not work on this machine. "
     "Please contact the Administrator.",
     "Die Datenübertragung zwischen Client und Server ist fehlgeschlagen. Einige Funktionen stehen auf diesem "
     "Computer nicht zur Verfügung. Bitte wenden Sie sich an den Administrator."},
    {"MSG_OUT_OF_ORDER", "This computer is out of order for the moment. Please ask at the counter.",
     "Dieser Computer ist im Moment außer Betrieb. Bitte fragen Sie an der Theke."},
    {"MSG_SERVER_NOT_ANSWERING",
     "Your session has ended because the cafe's server does not answer. Please ask at the counter.",
     "Ihre Sitzung wurde beendet, weil der Server des Cafés nicht antwortet. Bitte fragen Sie an der Theke."},
    {"MSG_ITEMS_UNREAD",
     "The list of items could not be read, so no order can be placed at the moment. Please try again later or ask "
     "at the counter.",
     "Die Artikelliste konnte nicht gelesen werden, daher kann gerade nicht bestellt werden. Bitte versuchen Sie es "
     "später noch einmal oder fragen Sie an der Theke."},
    {"MSG_PRICE_UNREAD",
     "The price of this number could not be read, so it cannot be called at the moment. Please try again later.",
     "Der Preis dieser Nummer konnte nicht gelesen werden, daher kann sie gerade nicht angerufen werden. Bitte "
     "versuchen Sie es später noch einmal."},
    {"MSG_PRICE_LIST_UNREAD",
     "The price list could not be read. Please try again later.",
     "Die Preisliste konnte nicht gelesen werden. Bitte versuchen Sie es später noch einmal."},
    {"MSG_LANGUAGES_UNREAD",
     "The list of languages could not be read, so only the language in use can be chosen. Please try again later "
     "or ask at the counter.",
     "Die Liste der Sprachen konnte nicht gelesen werden, daher kann nur die eingestellte Sprache gewählt werden. "
     "Bitte versuchen Sie es später noch einmal oder fragen Sie an der Theke."},
    {"MSG_LANGUAGE_UNREAD",
     "The texts of this language could not be read, so the language in use stays. Please try again later.",
     "Die Texte dieser Sprache konnten nicht gelesen werden, daher bleibt die eingestellte Sprache. Bitte versuchen "
     "Sie es später noch einmal."},
    {"MSG_PRINT_PRICES_UNREAD",
     "The print prices could not be read, so your print jobs are held until they can be read. Please try again "
     "later or ask at the counter.",
     "Die Druckpreise konnten nicht gelesen werden, daher werden Ihre Druckaufträge angehalten, bis sie gelesen "
     "werden können. Bitte versuchen Sie es später noch einmal oder fragen Sie an der Theke."},
    {"MSG_DATA_BUSY",
     "The cafe's data is held by another program at the moment, so this could not be done; nothing was stored. "
     "Please try again in a moment.",
     "Die Daten des Cafés sind gerade von einem anderen Programm belegt, daher konnte dies nicht ausgeführt werden; "
     "es wurde nichts gespeichert. Bitte versuchen Sie es gleich noch einmal."},
    {"MSG_SESSION_DATA_BUSY",
     "Your session has ended because the cafe's data is held by another program. Please ask at the counter.",
     "Ihre Sitzung wurde beendet, weil die Daten des Cafés gerade von einem anderen Programm belegt sind. Bitte "
     "fragen Sie an der Theke."},
    {"MSG_SESSION_SERVER_FAULT",
     "Your session has ended because the cafe's server reported a fault. Please ask at the counter.",
     "Ihre Sitzung wurde beendet, weil der Server des Cafés einen Fehler gemeldet hat. Bitte fragen Sie an der "
     "Theke."},
    {"MSG_PASSWORD_MISMATCH", "The two passwords do not match.", "Die beiden Passwörter stimmen nicht überein."},
    {"MSG_ORDER_CONFIRM", "Do you want to place this order?", "Möchten Sie diese Bestellung aufgeben?"},
    {"MSG_PRINT_WARNING", "This print job costs $. Do you want to print it?",
     "Dieser Druckauftrag kostet $. Möchten Sie ihn drucken?"},
    {"MSG_IPCALLS_NOT_ALLOWED", "Telephone calls are not allowed on your account.",
     "Mit Ihrem Konto sind keine Telefonate erlaubt."},
    {"MSG_ORDER_NO_SESSION", "Your order was not placed: your session has ended. Please ask at the counter.",
     "Ihre Bestellung wurde nicht aufgegeben: Ihre Sitzung ist beendet. Bitte fragen Sie an der Theke."},
    {"CALL_NUMBER_NOT_DEFINED", "This number cannot be called from here.",
     "Diese Nummer kann von hier nicht angerufen werden."},
    {"CALL_TIME", "Elapsed Time: $", "Gesprächsdauer: $"},
    {"CALL_COST", "Call Cost: $", "Gesprächskosten: $"},
};

} // namespace

// Returns a view of the table, not a copy. The array has static storage, so the span and the
// pointers in its entries stay valid for as long as the program runs, and a caller may keep them.
// The schema test expects two rows in Tbl_Translations for each key, one per language, and
// compares the keys with its own list. An entry added to or removed from the table therefore needs
// the same change in that list.
std::span<const TranslationText> clientTranslations()
{
    // The span takes its length from the array itself, so a new entry needs no count adjusted
    // here. With the present 60 entries an installation ends up with 120 rows.
    return texts;
}

// The key selects the entry and the flag only chooses between its two wordings: "CALL_COST" gives
// "Gesprächskosten: $" when german is true and "Call Cost: $" when it is false. The text comes
// back as it stands in the table. A "$" is still to be filled in by the caller, and the "&" that
// marks a button's shortcut letter is still in place.
QString builtInText(const QString& key, bool german)
{
    // The search runs from the top and compares with exact case, so "cmdok" does not find "CmdOK".
    // The first match wins: if a key were entered twice, the second entry could not be reached
    // here, although clientTranslations() would still list it. The keys are plain ASCII and can be
    // compared as Latin-1, but the wordings hold umlauts and have to be decoded as UTF-8, or
    // "Menü"-like words would come out garbled.
    for (const TranslationText& t : texts)
        if (key == QLatin1String(t.key))
            return QString::fromUtf8(german ? t.german : t.english);
    // An unknown key comes back unchanged, so a missing text shows up as its key instead of as an
    // empty label. The result is empty only for an empty key; a caller that must know whether a
    // text exists has to compare the result with the key.
    return key;
}

// The name is data as well as a label: rows in Tbl_Translations are selected by comparing Language
// with it. Another spelling here would no longer match rows stored under this one.
QString englishLanguage()
{
    return QStringLiteral("English");
}

// The language carries its own name for itself, so a look-up of rows under "German" would find
// nothing. As with the English name, the spelling has to agree with the stored rows.
QString germanLanguage()
{
    return QStringLiteral("Deutsch");
}

} // namespace cafe::engine
