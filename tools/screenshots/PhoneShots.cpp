/*
 * Registers three pictures of the client's phone windows: the phone, the call information and the
 * price list. They run on a simulated line, a fake window registry and literal values, and leave
 * the DemoCafe argument unused. Each lambda makes its window with new and returns it to the
 * caller.
 */
#include "tools/screenshots/Shot.h"

#include "client/phone/ClientPhone.h"
#include <QLineEdit>
#include "client/phonewindow/CallInfoWindow.h"
#include "client/phonewindow/PhoneWindow.h"
#include "client/windows/SessionWindows.h"
#include "common/Regional.h"
#include "platform/ResultTable.h"
#include "schema/Translations.h"
#include "platform/telephony/SimulatedLineProvider.h"
#include "platform/windows/FakeWindowRegistry.h"

namespace cafe::screenshots {

// frmPhone on one simulated line, a number typed.
void addPhoneShots(QList<Shot>& shots)
{
    shots.append({QStringLiteral("client_phone"), [](const DemoCafe&) -> QWidget* {
        // The window is returned and can outlive this call, so the objects it was built on are
        // static. They are made at the first call and reused after that.
        static FakeWindowRegistry windows;
        static client::ClientPhone phone(windows);
        static SimulatedLineProvider lines;
        SimulatedLineProvider::Device line;
        line.name = "Zorvane";
        // Assigned and not appended, so a repeated call still leaves one line.
        lines.devices = {line};
        auto* w = new client::PhoneWindow(phone, lines);
        w->load();
        w->controller().setNumber(QStringLiteral("0049301234567"));
        // The number goes to the controller and to the input box separately, so both hold the same
        // one.
        if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtPhoneNumber")))
            box->setText(QStringLiteral("0049301234567"));
        return w;
    }});
    // frmCallInfo of an external call a minute and a half in.
    shots.append({QStringLiteral("client_callinfo"), [](const DemoCafe&) -> QWidget* {
        static FakeWindowRegistry windows;
        static client::ClientPhone phone(windows);
        auto* w = new client::CallInfoWindow(phone.host());
        w->activate();
        w->setNumberInfo(QStringLiteral("0049301234567 ") + Regional::currencyText(0.12) + QStringLiteral("/min."));
        // With the call texts of a German cafe's table, as the workstation reads them.
        const auto german = [](const char* key) {
            // Returns the German text of the first entry with this key, or an empty string if
            // there is none.
            for (const engine::TranslationText& t : engine::clientTranslations())
                if (qstrcmp(t.key, key) == 0)
                    return QString::fromUtf8(t.german);
            return QString();
        };
        // 95 seconds are 1 minute 35 seconds.
        w->setCallTime(client::PhoneHost::callTimeLabel(german("CALL_TIME"), 95));
        // The price per minute is the 0.12 shown above: 0.12 / 60 * 95 gives 0.19.
        w->setCallCost(client::PhoneHost::callCostLabel(german("CALL_COST"), 0.12 / 60 * 95));
        return w;
    }});
    // frmPhoneInfo as the phone window's Price Info opens it.
    shots.append({QStringLiteral("client_phone_info"), [](const DemoCafe&) -> QWidget* {
        auto* w = new client::PhoneInfoWindow;
        // The cells of a row follow the order of the headings. The prices have two, three and five
        // decimals, and 0049 is also the beginning of 00491, so the list shows uneven values and
        // overlapping prefixes.
        w->renderPrefixList(ResultTable({QStringLiteral("Description"), QStringLiteral("Prefix"), QStringLiteral("PricePerMinute")},
            {{QStringLiteral("Deutschland Festnetz"), QStringLiteral("0049"), 0.12346},
                {QStringLiteral("Deutschland Mobil"), QStringLiteral("00491"), 0.29},
                {QStringLiteral("Frankreich"), QStringLiteral("0033"), 0.125}}));
        return w;
    }});
}

} // namespace cafe::screenshots
