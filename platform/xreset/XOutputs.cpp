/*
 * Records the RandR setup of the screen in an OutputState (size, CRTCs with their gamma, outputs
 * with their modes and properties, primary output, monitors) and puts it back. Both directions
 * start from resourcesOf, whose reply gives the ids that exist now and the configuration timestamp
 * that other requests need. putBackOutputs sets the CRTCs and the screen size first, reads the
 * resources again, then does gamma, modes, primary output and monitors. CRTC settings, gamma ramps
 * and monitors are kept as byte arrays, so finding out whether something changed is a plain
 * comparison, and the functions that build them and take them apart must agree on the layout.
 */
#include "platform/xreset/XOutputs.h"

#include <xcb/randr.h>

namespace cafe::xreset {

namespace {

PropertyHolder outputProperties(Connection& x, quint32 id)
{
    xcb_connection_t* c = x.c;
    return PropertyHolder {
        [c, id] {
            QList<xcb_atom_t> atoms;
            Reply<xcb_randr_list_output_properties_reply_t> reply(
                xcb_randr_list_output_properties_reply(c, xcb_randr_list_output_properties(c, id), nullptr));
            if (reply) {
                const xcb_atom_t* list = xcb_randr_list_output_properties_atoms(reply.get());
                atoms = QList<xcb_atom_t>(list, list + reply->num_atoms);
            }
            return atoms;
        },
        [c, id](xcb_atom_t atom) {
            // The length counts units of 4 bytes, so up to 64 MiB. The last two zeros keep the
            // property from being deleted by the read and ask for its current value, not its
            // pending one.
            Reply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(c,
                xcb_randr_get_output_property(c, id, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24, 0, 0), nullptr));
            if (!reply || reply->type == XCB_NONE)
                return QByteArray();
            return propertyValue(reply->type, reply->format, xcb_randr_get_output_property_data(reply.get()),
                xcb_randr_get_output_property_data_length(reply.get()));
        },
        [c, id](xcb_atom_t atom, xcb_atom_t type, quint8 format, quint32 count, const void* data) {
            return xcb_randr_change_output_property_checked(
                c, id, atom, type, format, XCB_PROP_MODE_REPLACE, count, data);
        },
        [c, id](xcb_atom_t atom) { return xcb_randr_delete_output_property_checked(c, id, atom); },
    };
}

// The fixed head of a saved CRTC configuration; the output ids follow it, 4 bytes each. setCrtc
// finds them by skipping sizeof(CrtcConfig), so a new field here changes the saved format.
struct CrtcConfig {
    qint16 x = 0;
    qint16 y = 0;
    quint32 mode = 0;
    quint16 rotation = 0;
};

QByteArray configOf(Connection& x, quint32 crtc, xcb_timestamp_t configTime)
{
    Reply<xcb_randr_get_crtc_info_reply_t> info(
        xcb_randr_get_crtc_info_reply(x.c, xcb_randr_get_crtc_info(x.c, crtc, configTime), nullptr));
    if (!info)
        return {};
    // A CRTC that is switched off has mode 0 and no outputs, so its array is the head alone.
    return raw(CrtcConfig {info->x, info->y, info->mode, info->rotation})
        + bytes(xcb_randr_get_crtc_info_outputs(info.get()), info->num_outputs * 4);
}

QByteArray gammaOf(Connection& x, quint32 crtc)
{
    Reply<xcb_randr_get_crtc_gamma_reply_t> gamma(
        xcb_randr_get_crtc_gamma_reply(x.c, xcb_randr_get_crtc_gamma(x.c, crtc), nullptr));
    if (!gamma)
        return {};
    // Bytes in one colour's ramp, at 2 bytes an entry. The result is the size, then red, green and
    // blue: 256 entries give 2 + 3 * 512 = 1538 bytes.
    const int ramp = gamma->size * 2;
    return raw(gamma->size) + bytes(xcb_randr_get_crtc_gamma_red(gamma.get()), ramp)
        + bytes(xcb_randr_get_crtc_gamma_green(gamma.get()), ramp)
        + bytes(xcb_randr_get_crtc_gamma_blue(gamma.get()), ramp);
}

QMap<xcb_atom_t, QByteArray> monitorsOf(Connection& x)
{
    QMap<xcb_atom_t, QByteArray> monitors;
    // The 0 asks for inactive monitors as well as active ones.
    Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(x.c, xcb_randr_get_monitors(x.c, x.root, 0), nullptr));
    if (!reply)
        return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it))
        if (!it.data->automatic)
            monitors.insert(it.data->name, bytes(it.data, xcb_randr_monitor_info_sizeof(it.data)));
    return monitors;
}

// Keeps the reply for its timestamp beside copies of its lists. A null reply means the request
// failed, and the lists are then empty.
struct Resources {
    Reply<xcb_randr_get_screen_resources_current_reply_t> reply;
    QList<quint32> crtcs;
    QList<quint32> outputs;
    QList<quint32> modes;
};

Resources resourcesOf(Connection& x)
{
    Resources r;
    // The "current" request answers from what the server already knows, without probing the
    // outputs again.
    r.reply.reset(xcb_randr_get_screen_resources_current_reply(
        x.c, xcb_randr_get_screen_resources_current(x.c, x.root), nullptr));
    if (!r.reply)
        return r;
    const auto* crtcs = xcb_randr_get_screen_resources_current_crtcs(r.reply.get());
    r.crtcs = QList<quint32>(crtcs, crtcs + r.reply->num_crtcs);
    const auto* outputs = xcb_randr_get_screen_resources_current_outputs(r.reply.get());
    r.outputs = QList<quint32>(outputs, outputs + r.reply->num_outputs);
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(r.reply.get());
    for (int i = 0; i < r.reply->num_modes; ++i)
        r.modes << modes[i].id;
    return r;
}

QList<quint32> modesOf(Connection& x, quint32 output, xcb_timestamp_t configTime)
{
    Reply<xcb_randr_get_output_info_reply_t> info(
        xcb_randr_get_output_info_reply(x.c, xcb_randr_get_output_info(x.c, output, configTime), nullptr));
    if (!info)
        return {};
    const auto* modes = xcb_randr_get_output_info_modes(info.get());
    return QList<quint32>(modes, modes + info->num_modes);
}

bool setCrtc(Connection& x, quint32 crtc, const QByteArray& config)
{
    // The server turns down a configuration timestamp that is out of date, so the resources are
    // read afresh for each call.
    const Resources now = resourcesOf(x);
    if (!now.reply)
        return false;
    const auto c = fromRaw<CrtcConfig>(config);
    // The rest of the array is output ids: 8 bytes left over mean 2 outputs.
    const QByteArray outputs = config.mid(sizeof(CrtcConfig));
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_randr_set_crtc_config_reply_t> set(xcb_randr_set_crtc_config_reply(x.c,
        xcb_randr_set_crtc_config(x.c, crtc, XCB_CURRENT_TIME, now.reply->config_timestamp, c.x, c.y, c.mode,
            c.rotation, quint32(outputs.size() / 4), reinterpret_cast<const xcb_randr_output_t*>(outputs.constData())),
        &error));
    std::free(error);
    // A refusal may come as an error, which leaves no reply, or as a status in the reply; either
    // one counts as failure.
    return set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

// A CRTC's mode must fit the screen: one that does not yet is set again once the screen has its size back, which
// in turn must hold the CRTCs.
void putBackCrtcs(Connection& x, const OutputState& base, const Resources& now)
{
    // These point into base.crtcs, which doesn't change while this function runs.
    QList<const OutputState::Crtc*> refused;
    // The conditions run left to right, so setCrtc is called just for a CRTC that still exists and
    // differs from the base.
    for (const OutputState::Crtc& crtc : base.crtcs)
        if (now.crtcs.contains(crtc.id) && configOf(x, crtc.id, now.reply->config_timestamp) != crtc.config
            && !setCrtc(x, crtc.id, crtc.config))
            refused << &crtc;
    // Standing between the two passes, this works both ways. From 1920x1080 to 2560x1440 the
    // larger mode is refused at first and set after the screen has grown; the other way round the
    // CRTC shrinks first, and then the screen can.
    if (x.screen.width_in_pixels != base.width || x.screen.height_in_pixels != base.height)
        x.check(xcb_randr_set_screen_size_checked(x.c, x.root, base.width, base.height, base.widthMm, base.heightMm),
            "the screen's size");
    for (const OutputState::Crtc* crtc : refused)
        if (!setCrtc(x, crtc->id, crtc->config))
            x.failures << QStringLiteral("the screen's mode");
}

void putBackModes(Connection& x, const OutputState& base, const Resources& now)
{
    const xcb_timestamp_t configTime = now.reply->config_timestamp;
    for (const OutputState::Output& output : base.outputs) {
        if (!now.outputs.contains(output.id))
            continue;
        const QList<quint32> modes = modesOf(x, output.id, configTime);
        // Modes that came since are taken off the output here, because the server won't destroy a
        // mode that an output still has; the loop at the end relies on this.
        for (const quint32 mode : modes)
            if (!output.modes.contains(mode))
                x.check(xcb_randr_delete_output_mode_checked(x.c, output.id, mode), "a screen mode");
        // A mode can be added just while the server still knows its id, hence the look into
        // now.modes.
        for (const quint32 mode : output.modes)
            if (!modes.contains(mode) && now.modes.contains(mode))
                x.check(xcb_randr_add_output_mode_checked(x.c, output.id, mode), "a screen mode");
        putBackProperties(x, outputProperties(x, output.id), output.properties, "an output's property");
    }
    for (const quint32 mode : now.modes)
        if (!base.modes.contains(mode))
            x.check(xcb_randr_destroy_mode_checked(x.c, mode), "a screen mode");
}

void putBackMonitors(Connection& x, const OutputState& base)
{
    const QMap<xcb_atom_t, QByteArray> now = monitorsOf(x);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!base.monitors.contains(it.key()))
            x.check(xcb_randr_delete_monitor_checked(x.c, x.root, it.key()), "a monitor");
    // A monitor that is gone gives an empty value here, which differs from the saved one, so it is
    // set again just like a changed one.
    for (auto it = base.monitors.cbegin(); it != base.monitors.cend(); ++it)
        if (now.value(it.key()) != it.value()) {
            // A copy, because the request takes a pointer to non-const data and `base` is const.
            QByteArray monitor = it.value();
            x.check(xcb_randr_set_monitor_checked(
                        x.c, x.root, reinterpret_cast<xcb_randr_monitor_info_t*>(monitor.data())),
                "a monitor");
        }
}

} // namespace

bool readOutputs(Connection& x, OutputState& state)
{
    const Resources now = resourcesOf(x);
    // Returns before anything is written, so `state` keeps its old contents on failure.
    if (!now.reply)
        return false;
    const xcb_timestamp_t configTime = now.reply->config_timestamp;
    state.width = x.screen.width_in_pixels;
    state.height = x.screen.height_in_pixels;
    state.widthMm = x.screen.width_in_millimeters;
    state.heightMm = x.screen.height_in_millimeters;
    state.crtcs.clear();
    for (const quint32 crtc : now.crtcs)
        state.crtcs.append(OutputState::Crtc {crtc, configOf(x, crtc, configTime), gammaOf(x, crtc)});
    state.outputs.clear();
    for (const quint32 output : now.outputs)
        state.outputs.append(OutputState::Output {
            output, modesOf(x, output, configTime), readProperties(outputProperties(x, output))});
    state.modes = now.modes;
    Reply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(x.c, xcb_randr_get_output_primary(x.c, x.root), nullptr));
    // Having no primary output and failing to read it both end as XCB_NONE, and putting that back
    // clears the primary output.
    state.primary = primary ? primary->output : XCB_NONE;
    state.monitors = monitorsOf(x);
    return true;
}

void putBackOutputs(Connection& x, const OutputState& base)
{
    Resources now = resourcesOf(x);
    // Without the resources there are no ids or timestamp to work with, so the whole restore ends
    // as one noted failure.
    if (!now.reply) {
        x.failures << QStringLiteral("the screens");
        return;
    }
    putBackCrtcs(x, base, now);
    // Read again after the CRTC and size changes. If this fails, the empty lists make the gamma
    // loop skip each CRTC, and the check on the reply below guards putBackModes, which uses it
    // without looking.
    now = resourcesOf(x);
    for (const OutputState::Crtc& crtc : base.crtcs) {
        // Fewer than 2 bytes can't hold the ramp size; an array that gammaOf left empty ends here.
        if (crtc.gamma.size() < 2 || !now.crtcs.contains(crtc.id) || gammaOf(x, crtc.id) == crtc.gamma)
            continue;
        const quint16 size = fromRaw<quint16>(crtc.gamma);
        // The ramps start after the 2-byte size and are counted in entries: with size 256, red
        // starts at 0, green at 256 and blue at 512.
        const auto* ramps = reinterpret_cast<const quint16*>(crtc.gamma.constData() + 2);
        x.check(xcb_randr_set_crtc_gamma_checked(x.c, crtc.id, size, ramps, ramps + size, ramps + 2 * size),
            "the screen's gamma");
    }
    if (now.reply)
        putBackModes(x, base, now);
    x.check(xcb_randr_set_output_primary_checked(x.c, x.root, base.primary), "the primary output");
    putBackMonitors(x, base);
}

QDataStream& operator<<(QDataStream& out, const OutputState& state)
{
    // Each list is preceded by its count, and operator>> reads the fields in just this order.
    out << state.width << state.height << state.widthMm << state.heightMm << qint32(state.crtcs.size());
    for (const OutputState::Crtc& crtc : state.crtcs)
        out << crtc.id << crtc.config << crtc.gamma;
    out << qint32(state.outputs.size());
    for (const OutputState::Output& output : state.outputs)
        out << output.id << output.modes << output.properties;
    return out << state.modes << state.primary << state.monitors;
}

QDataStream& operator>>(QDataStream& in, OutputState& state)
{
    // Used for both lists in turn. Each loop stops at the first failed read, so the caller has to
    // check the stream's status before using the state.
    qint32 count = 0;
    in >> state.width >> state.height >> state.widthMm >> state.heightMm >> count;
    state.crtcs.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        OutputState::Crtc crtc;
        in >> crtc.id >> crtc.config >> crtc.gamma;
        state.crtcs.append(crtc);
    }
    in >> count;
    state.outputs.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        OutputState::Output output;
        in >> output.id >> output.modes >> output.properties;
        state.outputs.append(output);
    }
    return in >> state.modes >> state.primary >> state.monitors;
}

} // namespace cafe::xreset
