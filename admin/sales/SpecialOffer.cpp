/*
 * Edits eight groups of offer settings, one for every day and seven for the weekdays, and stores
 * them in a single call. Group names from specialOfferGroups() are put into patterns to form the
 * control names, so one loop serves all groups. A group has the same index in frames, infoLabels
 * and the array filled by save, with 0 for every day and 7 for Sunday. Changing the tab shows one
 * frame and hides the others, yet saving reads all eight groups.
 */
#include "admin/sales/SpecialOffer.h"

#include "admin/core/BackgroundCall.h"
#include "admin/core/ModGlobal.h"
#include "admin/core/modDataAccess.h"
#include "admin/core/modGeneral.h"
#include "admin/lists/SalesLists.h"
#include "common/Regional.h"
#include "platform/ObjectFactory.h"


#include <array>

namespace cafe::admin {

namespace {

// The order must match specialOfferGroups(): onChange uses one index for both, and a moved entry
// would show one day's frame while focusing another day's box.
const QStringList frames{QStringLiteral("frameEveryDay"), QStringLiteral("frameMontag"),
    QStringLiteral("frameDienstag"), QStringLiteral("frameMittwoch"), QStringLiteral("frameDonnerstag"),
    QStringLiteral("frameFreitag"), QStringLiteral("frameSamstag"), QStringLiteral("frameSonntag")};
const QStringList infoLabels{QStringLiteral("XX"), QStringLiteral("MO"), QStringLiteral("DI"), QStringLiteral("MI"),
    QStringLiteral("DO"), QStringLiteral("FR"), QStringLiteral("SA"), QStringLiteral("SO")};

// Puts the group name in place of %1: a group named X turns cbo%1StartTime into cboXStartTime.
QString control(const char* pattern, const QString& day)
{
    return QString::fromLatin1(pattern).arg(day);
}

} // namespace

SpecialOffer::SpecialOffer(Services services, QObject* parent)
    : DialogPresenter(QStringLiteral("frmSpecialOffer"), QStringLiteral("Spezialangebote"), services, parent)
{
    const QStringList times = halfHourTimes();
    for (const QString& day : specialOfferGroups()) {
        setItems(control("cbo%1StartTime", day), times);
        setItems(control("cbo%1EndTime", day), times);
        setField(control("cbo%1StartTime", day), QString());
        setField(control("cbo%1EndTime", day), QString());
        setField(control("txt%1Rate", day), QString());
        setField(control("txt%1File", day), QString());
        setField(control("chk%1Activate", day), false);
    }
    // Starts at 1, so the frame for every day is not hidden, which matches tab 1 selected below.
    for (int i = 1; i < frames.size(); ++i)
        setControlVisible(frames.at(i), false);
    setField(QStringLiteral("TabStrip"), 1);
}

QString SpecialOffer::hintText()
{
    return QStringLiteral("Hier können Sie Spezialangebote für Die Computernutzung Ihres Cafes definieren. Locken Sie "
                          "Ihre Kunden mit attraktiven Preisen zu wenig frequentierten Zeiten in Ihr Lokal.");
}

void SpecialOffer::onChange(const QString& changed)
{
    if (changed != QLatin1String("TabStrip"))
        return;
    // Tabs count from 1, the lists from 0: tab 3 gives index 2, frameDienstag. A value outside 1
    // to 8 changes nothing.
    const int day = field(changed).toInt() - 1;
    if (day < 0 || day >= frames.size())
        return;
    for (int i = 0; i < frames.size(); ++i)
        setControlVisible(frames.at(i), i == day);
    setFocusTo(control("cbo%1StartTime", specialOfferGroups().at(day)));
}

void SpecialOffer::browse(int day)
{
    const QString box = control("txt%1File", specialOfferGroups().at(day));
    const std::optional<QString> file = m_s.prompter.askOpenFile(
        QString(), QStringLiteral("HTML oder Bilddateien (*htm *.html *.jpg *.bmp *.gif)"), text(box));
    if (file)
        setField(box, *file);
}

// Lists the boxes as they stand, stored or not and without checking them. Rates and files are left
// out.
void SpecialOffer::cmdTest_Click()
{
    const QString tab = QStringLiteral("\t");
    const QString line = QStringLiteral("\r\n");
    QString info = QStringLiteral("Tag") + tab + QStringLiteral("Beginn") + tab + QStringLiteral("Ende") + tab
        + QStringLiteral("Aktiv") + line + line;
    const QStringList days = specialOfferGroups();
    for (int i = 0; i < days.size(); ++i)
        info += infoLabels.at(i) + tab + text(control("cbo%1StartTime", days.at(i))) + tab
            + text(control("cbo%1EndTime", days.at(i))) + tab
            + (isChecked(control("chk%1Activate", days.at(i))) ? QStringLiteral("1") : QStringLiteral("0")) + line;
    tell(info, Icon::Information);
}

// Returns false after telling the employee about a denied permission or a refused store. A failure
// raised while reading the boxes or storing leaves as an exception, for the attempt in
// CmdSave_Click to handle.
bool SpecialOffer::save()
{
    const int level = ModGlobal::getLoggedInSecurityLevel();
    if (!ObjectFactory::createSecurity(modGeneral::securityProgId(), ModGlobal::getServerName())
             ->allowAction(QStringLiteral("SetSpecialOffer"), level)) {
        tell(modGeneral::actionDeniedText(), Icon::Exclamation);
        return false;
    }
    struct Day {
        QString start, end, file;
        double rate = 0;
        bool active = false;
    };
    // Fixed at eight because the storing call names each index; specialOfferGroups() must supply
    // at least that many names.
    std::array<Day, 8> d;
    const QStringList days = specialOfferGroups();
    for (int i = 0; i < 8; ++i) {
        // One step: a rate that is no amount on any day, shown or not, stores nothing.
        d[i].rate = typedAmount(control("txt%1Rate", days.at(i)), QStringLiteral("Stundensatz (%1)")
                .arg(i == 0 ? QStringLiteral("Jeden Tag") : days.at(i)));
        d[i].start = text(control("cbo%1StartTime", days.at(i)));
        d[i].end = text(control("cbo%1EndTime", days.at(i)));
        d[i].file = text(control("txt%1File", days.at(i)));
        d[i].active = isChecked(control("chk%1Activate", days.at(i)));
    }
    bool stored = false;
    BackgroundCall::run([&] {
        // The arguments go by position: start, end, rate, file and switch for each group, from
        // index 0 to 7. Start, end and file are all QString, so swapping two of them would still
        // compile.
        stored = ObjectFactory::createDataAccess(modDataAccess::progId(), ModGlobal::getServerName())
            ->setSpecialOffer(ModGlobal::getDataBasePath(), level, d[0].start, d[0].end, d[0].rate, d[0].file,
                d[0].active, d[1].start, d[1].end, d[1].rate, d[1].file, d[1].active, d[2].start, d[2].end, d[2].rate,
                d[2].file, d[2].active, d[3].start, d[3].end, d[3].rate, d[3].file, d[3].active, d[4].start, d[4].end,
                d[4].rate, d[4].file, d[4].active, d[5].start, d[5].end, d[5].rate, d[5].file, d[5].active, d[6].start,
                d[6].end, d[6].rate, d[6].file, d[6].active, d[7].start, d[7].end, d[7].rate, d[7].file, d[7].active);
    });
    if (!stored)
        tell(invalidInputText(), Icon::Exclamation);
    return stored;
}

void SpecialOffer::CmdSave_Click()
{
    // Stays false if save throws, so the dialog closes only after a successful store.
    bool stored = false;
    attempt(Icon::Exclamation, [&] { stored = save(); }, invalidInputText());
    if (stored)
        unload(true);
}

} // namespace cafe::admin
