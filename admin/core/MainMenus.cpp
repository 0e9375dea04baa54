/*
 * Defines the main window's menus, quick buttons and toolbars as data and turns clicks on them
 * into named commands. A click arrives as a name or key, passes the unlocked check, is looked up
 * in a static table and ends in run(), which calls the command and shows what it throws. Menu and
 * quick button clicks share one table; the general toolbar has two of its own, one for buttons and
 * one for drop-down entries. List toolbars build their command from a form name and a method name.
 * The displayed items and the tables are tied only by their strings, so a renamed key has to
 * change in both.
 */
#include "admin/core/MainMenus.h"
#include "admin/core/modDataAccess.h"

#include "common/Prompter.h"
#include "common/Regional.h"
#include "common/TypedAmount.h"

#include <QHash>

#include <exception>

namespace cafe::admin {

namespace {

// Title of the message, question and input boxes opened from here.
const QString menuTitle = QStringLiteral("Zorvane");

// Captions are read as UTF-8 because they hold umlauts: "ü" is two bytes there and would come out
// as two characters through fromLatin1. Names and shortcuts are plain ASCII. The ampersand in a
// caption marks the access key of the entry.
MenuItem item(const char* name, const char* caption, const char* shortcut = "")
{
    return MenuItem{QString::fromLatin1(name), QString::fromUtf8(caption), QString::fromLatin1(shortcut), {}};
}

// A group is an ordinary item with children. Its name finds no row in the click table, so a click
// reported for the group itself does nothing.
MenuItem menu(const char* name, const char* caption, std::vector<MenuItem> children)
{
    MenuItem m = item(name, caption);
    m.children = std::move(children);
    return m;
}

// Works on its own copy and returns it, so it can wrap an item or a whole menu inside an
// initializer. The entry is disabled in either case and also hidden when invisible is true:
// mnuViewUsersLoggedIn stays visible but disabled, MnuDebug disappears. Children keep their own
// flags.
MenuItem switchedOff(MenuItem m, bool invisible)
{
    if (invisible)
        m.visible = false;
    m.enabled = false;
    return m;
}

using Steps = std::vector<std::pair<QString, QStringList>>;

// Builds a sequence of commands without arguments. The order of the list is the order of
// execution, so {"resetCurrentAccountID", "resetCurrentUserID", "addAccount"} clears both current
// IDs before the account is added.
Steps steps(std::initializer_list<const char*> commands)
{
    Steps s;
    for (const char* c : commands)
        s.emplace_back(QString::fromLatin1(c), QStringList());
    return s;
}

// Builds a sequence of one command with one argument. The outer braces are the list, the inner
// ones its single pair of command and arguments. The argument is read as UTF-8, unlike the command
// name.
Steps with(const char* command, const char* arg)
{
    return Steps{{QString::fromLatin1(command), QStringList{QString::fromUtf8(arg)}}};
}

// Menu entries and quick buttons: the commands each runs in order. Entries with their own handling
// (the long-operation question, the batch input boxes) are not listed.
const QHash<QString, Steps>& clickTable()
{
    // Filled on the first call and shared from then on. The lookup is case-sensitive, and the
    // names mix "Mnu" and "mnu", so a key must be spelled exactly as in menuBar() or
    // quickButtons(). A key entered twice would keep only its later row. In a row with hourglassOn
    // and hourglassOff the last step is reached even if the middle one throws a standard
    // exception, because run() catches it.
    static const QHash<QString, Steps> table{
        {QStringLiteral("MnuLockApplication"), steps({"lockApplication"})},
        {QStringLiteral("mnuExit"), steps({"closeMainWindow"})},
        {QStringLiteral("mnuNewUser"), steps({"addUser"})},
        {QStringLiteral("mnuCreateAutomaticGuest"), steps({"addTouristAccount"})},
        {QStringLiteral("mnuViewUserList"), steps({"showAllUsers"})},
        {QStringLiteral("mnuViewUsersLoggedIn"), steps({"showLoggedInUsers"})},
        {QStringLiteral("mnuShowBalanceUsers"), steps({"showBalanceUsers"})},
        {QStringLiteral("mnuViewUserWithNoAccount"), steps({"hourglassOn", "showUsersWithNoAccount", "hourglassOff"})},
        {QStringLiteral("mnuNewAccount"), steps({"resetCurrentAccountID", "resetCurrentUserID", "addAccount"})},
        {QStringLiteral("mnuViewAccountsInUse"), steps({"showLoggedInUsers"})},
        {QStringLiteral("mnuViewAllCustomerAccounts"), steps({"showCustomerAccounts"})},
        {QStringLiteral("mnuViewAllBalanceAccounts"), steps({"showBalanceAccounts"})},
        {QStringLiteral("mnuViewAllAccounts"), steps({"showAllAccounts"})},
        {QStringLiteral("mnuViewExpiredAccounts"), steps({"showExpiredGuestAccounts"})},
        {QStringLiteral("mnuViewExpiredCustomerAccounts"), steps({"showExpiredCustomerAccounts"})},
        {QStringLiteral("mnuViewLastAccountPayments"), steps({"showLastAccountPayments"})},
        {QStringLiteral("mnuNewOrder"), steps({"addOrder"})},
        {QStringLiteral("mnuViewOpenOrders"), steps({"showOpenOrders"})},
        {QStringLiteral("mnuViewNotPayedOrders"), steps({"clearCurrentUserID", "showNotPayedOrders"})},
        {QStringLiteral("mnuViewLastOrderPayments"), steps({"showLastOrderPayments"})},
        {QStringLiteral("mnuNewEmployee"), steps({"addEmployee"})},
        {QStringLiteral("mnuViewEmployeeList"), steps({"showAllEmployees"})},
        {QStringLiteral("mnuViewEmployeeLog"), steps({"showEmployeeLog"})},
        {QStringLiteral("mnuGetMypayments"), steps({"selectLoggedInEmployee", "showEmployeePayments"})},
        {QStringLiteral("mnuAddNewStockItem"), steps({"addStockItem"})},
        {QStringLiteral("mnuViewStockItemList"), steps({"showStockItems"})},
        {QStringLiteral("mnuReportWareHouseInformation"), steps({"printWareHouse"})},
        {QStringLiteral("mnuPerformQuantityCheck"), steps({"checkStockQuantity"})},
        {QStringLiteral("mnuAddNewPrefix"), steps({"addPhoneNumber"})},
        {QStringLiteral("mnuShowPrefixes"), steps({"showPhoneNumbers"})},
        {QStringLiteral("mnuShowIpCallLog"), steps({"showIpCallLog"})},
        {QStringLiteral("mnuSearchUsers"), with("showSearch", "User")},
        {QStringLiteral("mnuSearchAccounts"), with("showSearch", "Account")},
        {QStringLiteral("mnuSearchEmployees"), with("showSearch", "Mitarbeiter")},
        {QStringLiteral("mnuSearchComputers"), with("showSearch", "Computer")},
        {QStringLiteral("mnuSearchPhone"), with("showSearch", "Vorwahlen")},
        {QStringLiteral("mnuReportTotalTurnover"), steps({"reportTotalTurnOver"})},
        {QStringLiteral("mnuReportCafeLoad"), steps({"reportCafeLoad"})},
        {QStringLiteral("MnuReportComputerLog"), steps({"showAllComputers"})},
        {QStringLiteral("mnuRptWareHouseQuantities"), steps({"printWareHouse"})},
        {QStringLiteral("mnuReportForEmployee"), steps({"showAllEmployees"})},
        {QStringLiteral("mnuReportsForUsers"), with("showSearch", "User")},
        {QStringLiteral("mnuCreateIpPhoneLogReport"), steps({"showIpCallReport"})},
        {QStringLiteral("mnuAddNewPaymentForm"), steps({"addPaymentForm"})},
        {QStringLiteral("MnuPaymentformList"), steps({"showPaymentForms"})},
        {QStringLiteral("mnuAddNewComputer"), steps({"addComputer"})},
        {QStringLiteral("mnuViewComputerList"), steps({"showAllComputers"})},
        {QStringLiteral("mnuShowComputerlog"), steps({"showComputerLog"})},
        {QStringLiteral("mnuAddNewScreenSaverSite"), steps({"addScreenSaverSite"})},
        {QStringLiteral("mnuViewScreenSaverSites"), steps({"showScreenSaverSites"})},
        {QStringLiteral("mnuApplication"), steps({"showAppConfig"})},
        {QStringLiteral("mnuClientConfig"), steps({"showClientConfiguration"})},
        {QStringLiteral("mnuSpecialOffers"), steps({"showSpecialOffers"})},
        {QStringLiteral("mnuSetRate"), steps({"showSetRate"})},
        {QStringLiteral("mnuGeneralCafeInformation"), steps({"editCafeInformation"})},
        {QStringLiteral("mnuAbout"), steps({"showAbout"})},
        {QStringLiteral("mnuCodeBuilder"), steps({"showCodeBuilder"})},
        {QStringLiteral("cmdLoggedInUsers"), steps({"showLoggedInUsers"})},
        {QStringLiteral("cmdCreateTouristAccount"), steps({"addTouristAccount"})},
        {QStringLiteral("cmdManageUser"), with("showSearch", "User")},
        {QStringLiteral("cmdNewOrder"), steps({"addOrder"})},
        {QStringLiteral("cmdNewUser"), steps({"addUser"})},
    };
    return table;
}

// One constant for both sides: toolbars() names the toolbar with it and the click handlers compare
// against it to choose the general tables over the form-based ones.
const QString general = QStringLiteral("GeneralToolbar");

// GeneralToolbar buttons and drop-down entries by key.
const QHash<QString, Steps>& generalTable()
{
    // Holds the buttons themselves; entries of their drop-downs are in generalMenuTable(). A
    // button with a drop-down, such as Orders, therefore needs a row here for its own click,
    // besides the rows of its entries there.
    static const QHash<QString, Steps> table{
        {QStringLiteral("Accounts"), steps({"showAllAccounts"})},
        {QStringLiteral("Users"), steps({"showAllUsers"})},
        {QStringLiteral("newUser"), steps({"addUser"})},
        {QStringLiteral("Tourist"), steps({"addTouristAccount"})},
        {QStringLiteral("Orders"), steps({"showOpenOrders"})},
        {QStringLiteral("Employees"), steps({"showAllEmployees"})},
        {QStringLiteral("Computers"), steps({"showAllComputers"})},
        {QStringLiteral("WareHouse"), steps({"showStockItems"})},
        {QStringLiteral("Search"), with("showSearch", "User")},
        {QStringLiteral("Configuration"), steps({"showAppConfig"})},
        {QStringLiteral("Rate"), steps({"showSetRate"})},
        {QStringLiteral("Lock"), steps({"lockApplication"})},
    };
    return table;
}

// Kept apart from the button table because a key may occur in both: newUser is a button of its own
// and also an entry under Users. Here, too, a sequence runs in the order written, for instance
// clearCurrentUserID before showNotPayedOrders.
const QHash<QString, Steps>& generalMenuTable()
{
    // The keys must match those given to the drop-downs in toolbars(). A key without a row is
    // passed over silently by toolbarMenuClick. The entry freeAccountList leads straight to its
    // command; the long-operation question belongs to the menu path in menuClick.
    static const QHash<QString, Steps> table{
        {QStringLiteral("newAccount"), steps({"resetCurrentAccountID", "resetCurrentUserID", "addAccount"})},
        {QStringLiteral("AccountsInUse"), steps({"showLoggedInUsers"})},
        {QStringLiteral("freeAccountList"), with("showFreeAccounts", "ReadAccount")},
        {QStringLiteral("allAccountList"), steps({"showAllAccounts"})},
        {QStringLiteral("userList"), steps({"showAllUsers"})},
        {QStringLiteral("usersLoggedIn"), steps({"showLoggedInUsers"})},
        {QStringLiteral("newUser"), steps({"addUser"})},
        {QStringLiteral("newOrder"), steps({"addOrder"})},
        {QStringLiteral("openOrders"), steps({"showOpenOrders"})},
        {QStringLiteral("notPayedOrders"), steps({"clearCurrentUserID", "showNotPayedOrders"})},
        {QStringLiteral("newEmployee"), steps({"addEmployee"})},
        {QStringLiteral("EmployeeList"), steps({"showAllEmployees"})},
        {QStringLiteral("viewEmployeeLog"), steps({"showEmployeeLog"})},
        {QStringLiteral("newComputer"), steps({"addComputer"})},
        {QStringLiteral("ComputerList"), steps({"showAllComputers"})},
        {QStringLiteral("ComputerLog"), steps({"showComputerLog"})},
        {QStringLiteral("newStockItem"), steps({"addStockItem"})},
        {QStringLiteral("StockItemList"), steps({"showStockItems"})},
        {QStringLiteral("ReportWareHouseInfo"), steps({"printWareHouse"})},
        {QStringLiteral("QuantityCheck"), steps({"checkStockQuantity"})},
        {QStringLiteral("searchUsers"), with("showSearch", "User")},
        {QStringLiteral("searchAccounts"), with("showSearch", "Account")},
        {QStringLiteral("searchEmployees"), with("showSearch", "Mitarbeiter")},
        {QStringLiteral("searchComputers"), with("showSearch", "Computer")},
    };
    return table;
}

// One row describes a toolbar that belongs to a list form: what its buttons say and which method
// of the form each one runs. Rows are filled by position, so a new field has to be added to every
// row at the same place. The pointers refer to string literals, which live as long as the program.
struct ListToolbar {
    // Compared exactly, including case: "UserToolbar" but "EmployeeToolBar".
    const char* name;
    // The part of the command before the dot: "frmUsers" and "editEntry" become
    // "frmUsers.editEntry".
    const char* form;
    const char* newMethod; // empty: no New button
    // The methods are spelled out for each form because the forms do not share names: Edit is
    // editEntry on frmUsers but mnuEditSelected_Click on frmAccounts.
    const char* edit;
    const char* del;
    const char* refresh;
    // Tips are UTF-8 text. Refresh has no field of its own here, since toolbars() gives it the
    // same tip on each bar.
    const char* newTip;
    const char* editTip;
    const char* deleteTip;
    // The buttons after the four standard ones, in display order. Their tips and drop-downs are
    // chosen by key in toolbars().
    std::vector<std::pair<const char*, const char*>> further; // key, method
};

// Source for both the look and the behaviour of the list toolbars: toolbars() makes the buttons
// from these rows and toolbarButtonClick finds the methods in them, so a button added to further
// gets its click at the same time.
const std::vector<ListToolbar>& listToolbars()
{
    // The order of the rows is the order in which the toolbars follow the general one. As an
    // example, Logout on AccountToolbar runs "frmAccounts.mnuLogoutSelected_Click", while the same
    // key on UserToolbar runs "frmUsers.mnuLogout_Click".
    static const std::vector<ListToolbar> bars{
        {"AccountToolbar", "frmAccounts", "mnuAddNew_Click", "mnuEditSelected_Click", "mnuDeleteSelected_Click",
            "refreshData", "Neues Account erstellen", "Ausgewähltes Account bearbeiten",
            "Ausgewählte Accounts löschen", {{"Logout", "mnuLogoutSelected_Click"}}},
        {"UserToolbar", "frmUsers", "mnuAddNew_Click", "editEntry", "deleteEntry", "refreshData",
            "Neuen User erstellen", "Ausgewählten User bearbeiten", "Ausgewählte User löschen",
            {{"Logout", "mnuLogout_Click"}, {"Accounts", "editAccount"}, {"Orders", "mnuViewNotPayedOrders_Click"}}},
        {"EmployeeToolBar", "frmEmployees", "mnuAddNew_Click", "mnuEditSelected_Click", "mnuDeleteSelected_Click",
            "cmdRefresh_Click", "Neuen Mitarbeiter hinzufügen", "Ausgewählten Mitarbeiter bearbeiten",
            "Ausgewählte Mitarbeiter löschen", {{"Log", "mnuViewLog_Click"}, {"Payments", "mnuProcessedPayments_Click"}}},
        {"ManageToolbar", "frmSearch", "", "mnuEditSelected_Click", "mnuDeleteSelected_Click", "cmdSearch_Click", "",
            "Ausgewählten Eintrag bearbeiten", "Ausgewählte Einträge löschen",
            {{"Logout", "mnuLogoutSelected_Click"}, {"UpdateAccount", "mnuUpgradeAccount_Click"},
                {"ConvertTourist", "mnuConvertTouristAccount_Click"}}},
        {"ComputerToolBar", "frmComputers", "mnuAddComputer_Click", "mnuEditSelected_Click",
            "mnuDeleteSelected_Click", "cmdRefresh_Click", "Neuen Computer hinzufügen",
            "Ausgewählten Computer bearbeiten", "Ausgewählte Computer löschen", {{"Application", "mnuAppList_Click"}}},
        {"ApplicationToolBar", "frmApplications", "mnuAddNew_Click", "mnuEditSelected_Click",
            "mnuDeleteSelected_Click", "cmdRefresh_Click", "Neue Applikation hinzufügen",
            "Ausgewählte Applikation bearbeiten", "Ausgewählte Applikationen löschen", {}},
        {"StockToolbar", "frmStockItems", "mnuAddNew_Click", "mnuEditSelected_Click", "mnuDeleteSelected_Click",
            "cmdRefresh_Click", "Neue Ware hinzufügen", "Ausgewählte Ware bearbeiten", "Ausgewählte Waren löschen", {}},
        {"PaymentFormToolbar", "frmPaymentForms", "mnuAddNew_Click", "mnuEditSelected_Click",
            "mnuDeleteSelected_Click", "cmdRefresh_Click", "Neue Zahlungsart hinzufügen",
            "Ausgewählte Zahlungsart bearbeiten", "Ausgewählte Zahlungsarten löschen", {}},
        {"ScreenSaverToolBar", "frmScreenSaver", "mnuAddNew_Click", "mnuEditSelected_Click",
            "mnuDeleteSelected_Click", "cmdRefresh_Click", "Neue Screensaver Seite hinzufügen",
            "Screensaver Seite bearbeiten", "Screensaver Seite löschen", {}},
        {"PhoneToolbar", "frmPhoneNumbers", "mnuAddPrefix_Click", "mnuEditSelected_Click", "mnuDeleteSelected_Click",
            "cmdRefresh_Click", "Neue Vorwahl hinzufügen", "Ausgewählte Vorwahl bearbeiten",
            "Ausgewählte Vorwahlen löschen", {}},
    };
    return bars;
}

// Drop-down entries of the list toolbars, by toolbar and key.
const QHash<QString, QHash<QString, QString>>& listMenuTable()
{
    // Only the method is stored; the form comes from the toolbar's row in listToolbars(), so the
    // outer key has to be a name from there. The inner keys must match the drop-down entries that
    // toolbars() adds to the Accounts, Orders and Application buttons.
    static const QHash<QString, QHash<QString, QString>> table{
        {QStringLiteral("UserToolbar"),
            {{QStringLiteral("assignAccount"), QStringLiteral("mnuAssignAccount_Click")},
                {QStringLiteral("deleteAccount"), QStringLiteral("mnuDeleteAccount_Click")},
                {QStringLiteral("notPayedOrders"), QStringLiteral("mnuViewNotPayedOrders_Click")},
                {QStringLiteral("viewPayments"), QStringLiteral("mnuViewPayments_Click")}}},
        {QStringLiteral("ComputerToolBar"),
            {{QStringLiteral("newApplication"), QStringLiteral("mnuAddNewApp_Click")},
                {QStringLiteral("viewApplicationList"), QStringLiteral("mnuAppList_Click")}}},
    };
    return table;
}

// A linear search, which is enough for ten rows. The pointer refers into the static vector and
// stays valid for the rest of the program. The general toolbar is not in that vector and yields
// nullptr, as does an unknown name.
const ListToolbar* findListToolbar(const QString& name)
{
    for (const ListToolbar& bar : listToolbars())
        if (name == QLatin1String(bar.name))
            return &bar;
    return nullptr;
}

} // namespace

// The unlocked function may be empty; the click handlers then skip the check and let each click
// through. Otherwise it is asked anew at each click, so a lock takes effect at once.
MainMenus::MainMenus(CounterCommands& commands, Prompter& prompter, std::function<bool()> unlocked)
    : m_commands(commands), m_prompter(prompter), m_unlocked(std::move(unlocked))
{
}

const std::vector<MenuItem>& MainMenus::menuBar()
{
    // Built once and handed out by reference. An entry's name is what menuClick receives: each
    // entry without children has either a row in clickTable() or its own branch in menuClick. A
    // new entry needs one of the two, or its click does nothing.
    static const std::vector<MenuItem> bar{
        menu("mnuFile", "&Datei", {item("MnuLockApplication", "&Applikation sperren", "Ctrl+L"),
                                       item("mnuExit", "&Beenden")}),
        menu("mnuUsers", "&Users",
            {item("mnuNewUser", "&Neuen User erstellen", "Ctrl+U"),
                item("mnuCreateAutomaticGuest", "&Touristen Account erstellen"),
                item("mnuViewUserList", "User&liste anzeigen"),
                switchedOff(item("mnuViewUsersLoggedIn", "&Eingeloggte User anzeigen"), false),
                item("mnuShowBalanceUsers", "Auszugleichende User"),
                item("mnuViewUserWithNoAccount", "Users &ohne Account anzeigen")}),
        menu("mnuAccounts", "&Accounts",
            {item("mnuNewAccount", "&Neues Account erstellen"),
                menu("mnuViewAccountsGroup", "Accounts Anzeigen",
                    {item("mnuViewAccountsInUse", "Online Users"), item("mnuViewAllCustomerAccounts", "Stammkunden"),
                        item("mnuViewAllBalanceAccounts", "Auszugleichende Accounts"),
                        item("mnuViewAllAccounts", "Alle Accounts"),
                        item("mnuViewFreeAccounts", "Nicht &zugeordnete Accounts")}),
                menu("mnuExpiredAccounts", "Abgelaufene Accounts",
                    {item("mnuViewExpiredAccounts", "Gastaccounts"),
                        item("mnuViewExpiredCustomerAccounts", "Stammkunden Accounts")}),
                item("mnuViewLastAccountPayments", "Letze Buchungen anzeigen")}),
        menu("mnuOrders", "&Bestellungen",
            {item("mnuNewOrder", "&Neue Bestellung annehmen"),
                item("mnuViewOpenOrders", "&Offene Bestellungen anzeigen", "Ctrl+O"),
                item("mnuViewNotPayedOrders", "Nicht &bezahlte Bestellungen anzeigen"),
                switchedOff(item("mnuViewAllOrders", "&Alle Bestellungen anzeigen"), false),
                item("mnuViewLastOrderPayments", "Letzte Buchungen anzeigen")}),
        menu("mnuEmployees", "&Mitarbeiter",
            {item("mnuNewEmployee", "&Neuen Mitarbeiter hinzufügen"),
                item("mnuViewEmployeeList", "Mitarbeiter&liste anzeigen"),
                item("mnuViewEmployeeLog", "Mitarbeiterl&og anzeigen"),
                item("mnuGetMypayments", "Meine &Buchungen anzeigen")}),
        menu("mnuWareHouse", "&Lager und Waren",
            {item("mnuAddNewStockItem", "&Neue Ware hinzufügen"), item("mnuViewStockItemList", "&Warenliste anzeigen"),
                item("mnuReportWareHouseInformation", "&Lager Report erstellen"),
                item("mnuPerformQuantityCheck", "Lagermengen &bestimmen")}),
        menu("mnuPrefixes", "&Telefonie",
            {item("mnuAddNewPrefix", "&Neue Vorwahl hinzufügen"),
                item("mnuShowPrefixes", "&Liste aller Vorwahlen anzeigen"),
                item("mnuShowIpCallLog", "Anrufsprotokoll anzeigen")}),
        menu("mnuSearch", "&Suchen",
            {item("mnuSearchUsers", "&Users"), item("mnuSearchAccounts", "&Accounts"),
                item("mnuSearchEmployees", "&Mitarbeiter"), item("mnuSearchComputers", "&Computer"),
                item("mnuSearchPhone", "&Telefon Vorwahlen")}),
        menu("mnuReports", "&Globale Reports",
            {item("mnuReportTotalTurnover", "&Gesamtumsatz..."), item("mnuReportCafeLoad", "&Cafe Auslastung..."),
                item("MnuReportComputerLog", "Computer &Benutzung..."),
                item("mnuRptWareHouseQuantities", "Lagerbest&and..."),
                item("mnuReportForEmployee", "Reports für &Mitarbeiter..."),
                item("mnuReportsForUsers", "Reports für &Users..."),
                item("mnuCreateIpPhoneLogReport", "Anrufsprotokoll Report...")}),
        menu("mnuCafe", "&Cafe Einstellungen",
            {menu("mnuPaymentForms", "&Zahlungsarten",
                 {item("mnuAddNewPaymentForm", "&Neue Zahlungsart hinzufügen"),
                     item("MnuPaymentformList", "&Liste der Zahlungsarten anzeigen")}),
                menu("mnuComputers", "&Computer",
                    {item("mnuAddNewComputer", "&Neuen Computer hinzufügen"),
                        item("mnuViewComputerList", "&Liste der Computer anzeigen"),
                        item("mnuShowComputerlog", "&Benutzungsprotokoll anzeigen")}),
                menu("mnuScreenSaverSites", "Client &Screensaver Seiten",
                    {item("mnuAddNewScreenSaverSite", "&Neue Screensaver Seite hinzufügen"),
                        item("mnuViewScreenSaverSites", "&Liste der Screensaver Seiten anzeigen")}),
                menu("mnuSettings", "Einstellungen",
                    {item("mnuApplication", "&Administration Konfigurieren"),
                        item("mnuClientConfig", "&Client Konfigurieren"),
                        item("mnuSpecialOffers", "&Spezialangebote"), item("mnuSetRate", "Cafe &Rate", "Ctrl+R"),
                        item("mnuGeneralCafeInformation", "Allgemeine Cafe &Information")}),
                item("mnuAbout", "Zorvane &Info")}),
        switchedOff(menu("MnuDebug", "Debug",
                        {item("mnuRandomAccounts", "Create Random Accounts"), item("mnuCodeBuilder", "Code Builder")}),
            true),
    };
    return bar;
}

const std::vector<QuickButton>& MainMenus::quickButtons()
{
    // The names must start with "cmd", or quickButtonClick turns them away, and each needs its row
    // in clickTable().
    static const std::vector<QuickButton> buttons{
        {QStringLiteral("cmdLoggedInUsers"), QStringLiteral("&Online Users")},
        {QStringLiteral("cmdCreateTouristAccount"), QStringLiteral("&Gastaccount")},
        {QStringLiteral("cmdManageUser"), QStringLiteral("&User bearbeiten")},
        {QStringLiteral("cmdNewOrder"), QStringLiteral("&Neue Bestellung")},
        {QStringLiteral("cmdNewUser"), QStringLiteral("Neuer &User")},
    };
    return buttons;
}

const std::vector<Toolbar>& MainMenus::toolbars()
{
    // A lambda called on the spot builds the whole list once, so the static can be const although
    // it is put together in steps.
    static const std::vector<Toolbar> bars = [] {
        // Makes a button from its key, tip and optional drop-down. The key goes back to the click
        // handlers; only the tip needs UTF-8.
        auto b = [](const char* key, const char* tip, std::vector<std::pair<QString, QString>> drop = {}) {
            return ToolButton{QString::fromLatin1(key), QString::fromUtf8(tip), std::move(drop)};
        };
        // Makes a drop-down entry: first the key that toolbarMenuClick looks up, then the text
        // shown.
        auto d = [](const char* key, const char* text) {
            return std::pair<QString, QString>(QString::fromLatin1(key), QString::fromUtf8(text));
        };
        // A default button with just the flag set; it has no key and so no command.
        ToolButton separator;
        separator.separator = true;
        // The general toolbar is given no form: its commands come complete from the general tables
        // and need no form in front.
        std::vector<Toolbar> all{Toolbar{general, {},
            {b("Accounts", "Alle Accounts anzeigen",
                 {d("newAccount", "Neues Account erstellen"), d("AccountsInUse", "Verwendete Accounts anzeigen"),
                     d("freeAccountList", "Nicht zugeordnete Accounts anzeigen"),
                     d("allAccountList", "Alle Accounts anzeigen")}),
                b("Users", "Alle User anzeigen",
                    {d("newUser", "Neuen User erstellen"), d("userList", "Alle User anzeigen"),
                        d("usersLoggedIn", "Eingeloggte User anzeigen")}),
                b("newUser", "Neuen User erstellen"), b("Tourist", "Touristen Account erstellen"), separator,
                b("Orders", "Bestellungen anzeigen",
                    {d("newOrder", "Neue Bestellung annehmen"), d("openOrders", "Offene Bestellungen anzeigen"),
                        d("notPayedOrders", "Nicht bezahlte Bestellungen anzeigen")}),
                b("Employees", "Alle Mitarbeiter anzeigen",
                    {d("newEmployee", "Neuen Mitarbeiter erstellen"), d("EmployeeList", "Alle Mitarbeiter anzeigen"),
                        d("viewEmployeeLog", "Mitarbeiter Log anzeigen")}),
                b("Computers", "Alle Computer anzeigen",
                    {d("newComputer", "Neuen Computer hinzufügen"), d("ComputerList", "Alle Computer anzeigen"),
                        d("ComputerLog", "Benutzungsprotokoll anzeigen")}),
                b("WareHouse", "Waren und Lagerbestand anzeigen",
                    {d("newStockItem", "Neue Ware hinzufügen"), d("StockItemList", "Alle Waren anzeigen"),
                        d("ReportWareHouseInfo", "Lagerbestand Report"), d("QuantityCheck", "Lagerbestand Kontrolle")}),
                b("Search", "Suche nach Users, Accounts, Mitarbeiter und Computer",
                    {d("searchUsers", "Users"), d("searchAccounts", "Accounts"), d("searchEmployees", "Mitarbeiter"),
                        d("searchComputers", "Computer")}),
                b("Configuration", "Applikation konfigurieren"), b("Rate", "Cafe Rate einstellen"),
                b("Lock", "Applikation sperren")}}};
        // The order of the pushes is the order on screen: New where the form has it, Edit, Delete,
        // Refresh, then the further buttons. AccountToolbar gets five that way, with Logout last.
        for (const ListToolbar& l : listToolbars()) {
            Toolbar t{QString::fromLatin1(l.name), QString::fromLatin1(l.form), {}};
            // Tests the first character, so the field has to point to a string and must not be
            // null.
            if (*l.newMethod)
                t.buttons.push_back(b("New", l.newTip));
            t.buttons.push_back(b("Edit", l.editTip));
            t.buttons.push_back(b("Delete", l.deleteTip));
            t.buttons.push_back(b("Refresh", "Neu laden"));
            for (const auto& [key, method] : l.further) {
                // Only the key matters for the look; the method is read from the same pair when
                // the button is clicked.
                Q_UNUSED(method);
                const QString k = QString::fromLatin1(key);
                // Starts with no tip. A key the chain below does not know keeps it that way and
                // gets no drop-down, but its click still works through further.
                ToolButton f = b(key, "");
                // The choice goes by key alone and not by toolbar, so Logout reads the same on the
                // account, user and search toolbars. A key used again on another bar takes over
                // both the tip and the drop-down given here.
                if (k == QLatin1String("Logout"))
                    f.tooltip = QStringLiteral("Ausgewählte User ausloggen");
                else if (k == QLatin1String("Accounts")) {
                    f.tooltip = QStringLiteral("Account für ausgewählten User bearbeiten");
                    // These entry keys are looked up under UserToolbar in listMenuTable(); the
                    // button's own click goes through further to editAccount.
                    f.dropDown = {d("assignAccount", "Account zuweisen"), d("deleteAccount", "Account löschen")};
                } else if (k == QLatin1String("Orders")) {
                    f.tooltip = QStringLiteral("Bestellungen und Zahlungen anzeigen");
                    f.dropDown = {d("notPayedOrders", "Nicht bezahlte Bestellungen anzeigen"),
                        d("viewPayments", "Zahlungen anzeigen")};
                } else if (k == QLatin1String("Log"))
                    f.tooltip = QStringLiteral("Mitarbeiter Log anzeigen");
                else if (k == QLatin1String("Payments"))
                    f.tooltip = QStringLiteral("Zahlungen anzeigen");
                else if (k == QLatin1String("UpdateAccount"))
                    f.tooltip = QStringLiteral("Auf Account buchen");
                else if (k == QLatin1String("ConvertTourist"))
                    f.tooltip = QStringLiteral("Touristenaccount in Stammkundenaccount umwandeln");
                else if (k == QLatin1String("Application")) {
                    f.tooltip = QStringLiteral("Applikationen bearbeiten");
                    // Both keys have their methods under ComputerToolBar in listMenuTable(). If
                    // another bar used the key Application, it would need rows of its own there.
                    f.dropDown = {d("newApplication", "Neue Applikation hinzufügen"),
                        d("viewApplicationList", "Alle Applikationen anzeigen")};
                }
                t.buttons.push_back(f);
            }
            all.push_back(t);
        }
        return all;
    }();
    return bars;
}

QString MainMenus::longOperationText()
{
    return QStringLiteral("Diese Operation nimmt viel Zeit und Resourcen in Anspruch.\r\n"
                          "Sind Sie sicher dass Sie fortfahren wollen?");
}

// The single way from a click to a command. A standard exception ends in a message box and a
// normal return, so a caller working through a sequence carries on with the next step after a
// failed one.
void MainMenus::run(const QString& command, const QStringList& args)
{
    // The commands show their own failures; nothing of a handler reaches the event loop.
    try {
        m_commands.call(command, args);
    } catch (const std::exception& error) {
        m_prompter.tell(modDataAccess::shownText(error), menuTitle, Icon::Critical);
    }
}

// Only an explicit Yes confirms; any other answer leaves the operation unstarted.
bool MainMenus::longOperationConfirmed()
{
    return m_prompter.ask(Question{Icon::Exclamation, menuTitle, longOperationText(), Buttons::YesNo, 0}) == Answer::Yes;
}

// Asks for the count, then for the amount, and starts the command only when both are usable.
// Cancelling either box ends it without a message.
void MainMenus::randomAccounts()
{
    const auto countText =
        m_prompter.askText(menuTitle, QStringLiteral("Number of Accounts to create"), QStringLiteral("50"));
    bool ok = false;
    // A cancelled box leaves ok false, just as text that is not a number does; both become 0 below
    // and end the method quietly.
    const double count = countText ? Regional::parseNumber(*countText, &ok) : 0;
    // Fractions are rounded to the nearest whole number: 2.6 asks for 3 accounts, while 0.4
    // becomes 0 and stops here.
    const qint64 whole = ok ? qRound64(count) : 0;
    if (whole == 0)
        return;
    // The suggested amount goes through Regional::numberText, as the final argument does, instead
    // of being a fixed text with a fixed decimal sign.
    const auto amountText = m_prompter.askText(menuTitle, QStringLiteral("Money amount on account"),
        Regional::numberText(0.5));
    if (!amountText)
        return;
    QString refused;
    // Unlike the count, an amount that cannot be used is reported: the reader puts its reason into
    // refused, and that text is shown before the method ends.
    const auto amount = TypedAmount::read(QStringLiteral("Money amount on account"), *amountText,
        TypedAmount::Sign::NotNegative, &refused);
    if (!amount) {
        m_prompter.tell(refused, menuTitle, Icon::Critical);
        return;
    }
    // The NotNegative rule lets zero through, so it is stopped separately, without a message.
    if (*amount == 0)
        return;
    // The command takes the amount first and the count second, the reverse of the order in which
    // they were asked.
    run(QStringLiteral("addRandomAccounts"), {Regional::numberText(*amount), QString::number(whole)});
}

// Handles menu entries and, through quickButtonClick, the quick buttons. Entries that need a
// question or input are dealt with first; the rest come from the table.
void MainMenus::menuClick(const QString& name)
{
    // While locked, the click is dropped without a message, before any question could appear.
    if (m_unlocked && !m_unlocked())
        return;
    // Has no row in clickTable(), because the table cannot express the question. Declining ends
    // the click.
    if (name == QLatin1String("mnuViewFreeAccounts")) {
        if (longOperationConfirmed())
            run(QStringLiteral("showFreeAccounts"), {QStringLiteral("ReadAccount")});
        return;
    }
    if (name == QLatin1String("mnuViewAllOrders")) {
        if (longOperationConfirmed()) {
            // Three separate runs, so the hourglass is taken away again even when showAllOrders
            // throws: run() has already shown the error and returned.
            run(QStringLiteral("hourglassOn"));
            run(QStringLiteral("showAllOrders"));
            run(QStringLiteral("hourglassOff"));
        }
        return;
    }
    if (name == QLatin1String("mnuRandomAccounts")) {
        randomAccounts();
        return;
    }
    // constFind leaves the shared table unchanged. Names without a row, such as those of menu
    // groups, end here.
    const auto found = clickTable().constFind(name);
    if (found == clickTable().constEnd())
        return;
    for (const auto& [command, args] : *found)
        run(command, args);
}

// The prefix keeps names of menu entries from being run by way of a quick button. The lock is not
// asked here because menuClick does it.
void MainMenus::quickButtonClick(const QString& name)
{
    if (!name.startsWith(QLatin1String("cmd")))
        return;
    menuClick(name);
}

// Covers clicks on the buttons themselves; entries of a button's drop-down go to toolbarMenuClick.
// The two kinds of toolbar differ in what a key leads to: a sequence of commands on the general
// one, a single method of the form on the others.
void MainMenus::toolbarButtonClick(const QString& toolbar, const QString& key)
{
    if (m_unlocked && !m_unlocked())
        return;
    // Must come before findListToolbar, which does not know the general toolbar. The return also
    // keeps an unknown general key from reaching the list toolbars.
    if (toolbar == general) {
        const auto found = generalTable().constFind(key);
        if (found != generalTable().constEnd())
            for (const auto& [command, args] : *found)
                run(command, args);
        return;
    }
    const ListToolbar* bar = findListToolbar(toolbar);
    if (!bar)
        return;
    const QString form = QString::fromLatin1(bar->form);
    // Stays empty for a key the toolbar does not have, and nothing is run then.
    QString method;
    // The four standard keys are tested before the further ones, so an entry in further with one
    // of these names would not be reached. For New the method may be empty, as on a bar without
    // that button.
    if (key == QLatin1String("New"))
        method = QString::fromLatin1(bar->newMethod);
    else if (key == QLatin1String("Edit"))
        method = QString::fromLatin1(bar->edit);
    else if (key == QLatin1String("Delete"))
        method = QString::fromLatin1(bar->del);
    else if (key == QLatin1String("Refresh"))
        method = QString::fromLatin1(bar->refresh);
    else
        for (const auto& [k, m] : bar->further)
            if (key == QLatin1String(k))
                method = QString::fromLatin1(m);
    // Joins form and method to the command name: Refresh on StockToolbar runs
    // "frmStockItems.cmdRefresh_Click" without arguments.
    if (!method.isEmpty())
        run(form + QLatin1Char('.') + method);
}

// The counterpart of toolbarButtonClick for drop-down entries, with the same lock check and the
// same split between general and list toolbars, but with tables of its own.
void MainMenus::toolbarMenuClick(const QString& toolbar, const QString& key)
{
    if (m_unlocked && !m_unlocked())
        return;
    if (toolbar == general) {
        const auto found = generalMenuTable().constFind(key);
        if (found != generalMenuTable().constEnd())
            for (const auto& [command, args] : *found)
                run(command, args);
        return;
    }
    const ListToolbar* bar = findListToolbar(toolbar);
    // Two lookups by the same toolbar name: the row supplies the form, this table the method. Only
    // bars with drop-downs are in the second one, so for others, such as PhoneToolbar, the click
    // ends at the test below.
    const auto menus = listMenuTable().constFind(toolbar);
    if (!bar || menus == listMenuTable().constEnd())
        return;
    // For viewApplicationList on ComputerToolBar this gives "frmComputers.mnuAppList_Click", the
    // same command as a click on the Application button itself.
    const auto method = menus->constFind(key);
    if (method != menus->constEnd())
        run(QString::fromLatin1(bar->form) + QLatin1Char('.') + *method);
}

} // namespace cafe::admin
