#include "platform/xreset/XServerReset.h"

#include <QList>
#include <QSet>

#include <xcb/dpms.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
// The header names a member "explicit", a word of C++.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace cafe {

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

QByteArray bytes(const void* data, int length)
{
    return QByteArray(static_cast<const char*>(data), length);
}

// A client of the server: its resource base and, for a local one, its process (-1 unknown). A slot freed by one
// client is taken by the next, so the process tells a later client in the same slot apart.
struct ClientMark {
    quint32 base = 0;
    qint64 pid = -1;
    bool operator==(const ClientMark&) const = default;
};

struct Host {
    quint8 family = 0;
    QByteArray address;
    bool operator==(const Host&) const = default;
};

class Connection {
public:
    explicit Connection(const QByteArray& display)
    {
        int number = 0;
        c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &number);
        if (xcb_connection_has_error(c))
            return;
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < number && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            root = it.data->root;
        minKey = setup->min_keycode;
        maxKey = setup->max_keycode;
    }
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return !xcb_connection_has_error(c) && root != XCB_NONE; }
    bool has(xcb_extension_t* extension) const
    {
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
        return data && data->present;
    }
    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }
    // A request whose failure means the server was not put back.
    void check(xcb_void_cookie_t cookie, const char* what)
    {
        Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error)
            failures << QStringLiteral("%1 (X error %2)").arg(QLatin1String(what)).arg(error->error_code);
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    quint8 minKey = 8;
    quint8 maxKey = 255;
    QStringList failures;
};

} // namespace

struct XServerReset::State {
    QList<ClientMark> clients;
    QSet<xcb_atom_t> properties;
    QByteArray resources; // RESOURCE_MANAGER, the X resources every new program reads
    bool resourcesSet = false;
    bool accessControl = true;
    QList<Host> hosts;
    quint8 keysymsPerKey = 0;
    QByteArray keysyms;
    quint8 keysPerModifier = 0;
    QByteArray modifiers;
    QByteArray pointerMap;
    xcb_get_screen_saver_reply_t saver {};
    QByteArray fontPath; // the server's own list of STR
    int fontCount = 0;
    bool dpms = false; // capable
    bool dpmsOn = false;
    quint16 dpmsTimeouts[3] = {0, 0, 0};
    bool randr = false;
    quint16 sizeId = 0;
    quint16 rotation = 0;
    quint16 rate = 0;
    QList<xcb_input_device_id_t> enabledDevices;
    bool xinput = false;
    bool xkb = false;
    quint8 lockedMods = 0;
    quint8 lockedGroup = 0;
};

namespace {

using State = XServerReset::State;

bool useExtensions(Connection& x, State& s)
{
    if (x.has(&xcb_res_id))
        std::free(xcb_res_query_version_reply(x.c, xcb_res_query_version(x.c, 1, 2), nullptr));
    if (x.has(&xcb_randr_id)) {
        Reply<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(x.c, xcb_randr_query_version(x.c, 1, 5), nullptr));
        s.randr = bool(v);
    }
    if (x.has(&xcb_input_id)) {
        Reply<xcb_input_xi_query_version_reply_t> v(
            xcb_input_xi_query_version_reply(x.c, xcb_input_xi_query_version(x.c, 2, 2), nullptr));
        s.xinput = v && v->major_version >= 2;
    }
    if (x.has(&xcb_xkb_id)) {
        Reply<xcb_xkb_use_extension_reply_t> v(
            xcb_xkb_use_extension_reply(x.c, xcb_xkb_use_extension(x.c, 1, 0), nullptr));
        s.xkb = v && v->supported;
    }
    if (x.has(&xcb_dpms_id)) {
        std::free(xcb_dpms_get_version_reply(x.c, xcb_dpms_get_version(x.c, 1, 1), nullptr));
        Reply<xcb_dpms_capable_reply_t> capable(xcb_dpms_capable_reply(x.c, xcb_dpms_capable(x.c), nullptr));
        s.dpms = capable && capable->capable;
    }
    return x.ok();
}

QList<ClientMark> clientsOf(Connection& x)
{
    QList<ClientMark> list;
    if (!x.has(&xcb_res_id))
        return list;
    Reply<xcb_res_query_clients_reply_t> clients(
        xcb_res_query_clients_reply(x.c, xcb_res_query_clients(x.c), nullptr));
    if (!clients)
        return list;
    for (auto it = xcb_res_query_clients_clients_iterator(clients.get()); it.rem; xcb_res_client_next(&it))
        list.append(ClientMark {it.data->resource_base, -1});
    xcb_res_client_id_spec_t all {XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(x.c, xcb_res_query_client_ids(x.c, 1, &all), nullptr));
    if (!ids)
        return list;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || it.data->length < 4)
            continue;
        const quint32 pid = *xcb_res_client_id_value_value(it.data);
        for (ClientMark& mark : list)
            if (mark.base == it.data->spec.client)
                mark.pid = pid;
    }
    return list;
}

QList<xcb_atom_t> rootProperties(Connection& x)
{
    QList<xcb_atom_t> list;
    Reply<xcb_list_properties_reply_t> reply(
        xcb_list_properties_reply(x.c, xcb_list_properties(x.c, x.root), nullptr));
    if (!reply)
        return list;
    const xcb_atom_t* atoms = xcb_list_properties_atoms(reply.get());
    for (int i = 0; i < xcb_list_properties_atoms_length(reply.get()); ++i)
        list.append(atoms[i]);
    return list;
}

// The property's type, format and value in one: equal when all three are.
QByteArray propertyValue(Connection& x, xcb_atom_t atom, bool* set)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.c,
        xcb_get_property(x.c, 0, x.root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr));
    *set = reply && reply->type != XCB_NONE;
    if (!*set)
        return {};
    return bytes(&reply->type, 4) + char(reply->format)
        + bytes(xcb_get_property_value(reply.get()), xcb_get_property_value_length(reply.get()));
}

void readHosts(Connection& x, State& s)
{
    Reply<xcb_list_hosts_reply_t> reply(xcb_list_hosts_reply(x.c, xcb_list_hosts(x.c), nullptr));
    if (!reply)
        return;
    s.accessControl = reply->mode == XCB_ACCESS_CONTROL_ENABLE;
    s.hosts.clear();
    for (auto it = xcb_list_hosts_hosts_iterator(reply.get()); it.rem; xcb_host_next(&it))
        s.hosts.append(Host {it.data->family, bytes(xcb_host_address(it.data), xcb_host_address_length(it.data))});
}

void readInput(Connection& x, State& s)
{
    const int keys = x.maxKey - x.minKey + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(xcb_get_keyboard_mapping_reply(x.c,
        xcb_get_keyboard_mapping(x.c, x.minKey, quint8(keys)), nullptr));
    if (keyboard) {
        s.keysymsPerKey = keyboard->keysyms_per_keycode;
        s.keysyms = bytes(xcb_get_keyboard_mapping_keysyms(keyboard.get()),
            xcb_get_keyboard_mapping_keysyms_length(keyboard.get()) * 4);
    }
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(x.c, xcb_get_modifier_mapping(x.c), nullptr));
    if (modifiers) {
        s.keysPerModifier = modifiers->keycodes_per_modifier;
        s.modifiers = bytes(xcb_get_modifier_mapping_keycodes(modifiers.get()),
            xcb_get_modifier_mapping_keycodes_length(modifiers.get()));
    }
    Reply<xcb_get_pointer_mapping_reply_t> pointer(
        xcb_get_pointer_mapping_reply(x.c, xcb_get_pointer_mapping(x.c), nullptr));
    if (pointer)
        s.pointerMap = bytes(xcb_get_pointer_mapping_map(pointer.get()), pointer->map_len);
    if (s.xinput) {
        s.enabledDevices.clear();
        Reply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(x.c,
            xcb_input_xi_query_device(x.c, XCB_INPUT_DEVICE_ALL), nullptr));
        if (devices) {
            for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
                 xcb_input_xi_device_info_next(&it))
                if (it.data->enabled)
                    s.enabledDevices.append(it.data->deviceid);
        }
    }
    if (s.xkb) {
        Reply<xcb_xkb_get_state_reply_t> state(
            xcb_xkb_get_state_reply(x.c, xcb_xkb_get_state(x.c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        if (state) {
            s.lockedMods = state->lockedMods;
            s.lockedGroup = state->lockedGroup;
        }
    }
}

void readScreen(Connection& x, State& s)
{
    Reply<xcb_get_screen_saver_reply_t> saver(xcb_get_screen_saver_reply(x.c, xcb_get_screen_saver(x.c), nullptr));
    if (saver)
        s.saver = *saver;
    Reply<xcb_get_font_path_reply_t> fonts(xcb_get_font_path_reply(x.c, xcb_get_font_path(x.c), nullptr));
    if (fonts) {
        s.fontCount = fonts->path_len;
        s.fontPath.clear();
        for (auto it = xcb_get_font_path_path_iterator(fonts.get()); it.rem; xcb_str_next(&it))
            s.fontPath += char(xcb_str_name_length(it.data)) + bytes(xcb_str_name(it.data), xcb_str_name_length(it.data));
    }
    if (s.dpms) {
        Reply<xcb_dpms_get_timeouts_reply_t> timeouts(
            xcb_dpms_get_timeouts_reply(x.c, xcb_dpms_get_timeouts(x.c), nullptr));
        if (timeouts) {
            s.dpmsTimeouts[0] = timeouts->standby_timeout;
            s.dpmsTimeouts[1] = timeouts->suspend_timeout;
            s.dpmsTimeouts[2] = timeouts->off_timeout;
        }
        Reply<xcb_dpms_info_reply_t> info(xcb_dpms_info_reply(x.c, xcb_dpms_info(x.c), nullptr));
        s.dpmsOn = info && info->state;
    }
    if (s.randr) {
        Reply<xcb_randr_get_screen_info_reply_t> info(
            xcb_randr_get_screen_info_reply(x.c, xcb_randr_get_screen_info(x.c, x.root), nullptr));
        if (info) {
            s.sizeId = info->sizeID;
            s.rotation = info->rotation;
            s.rate = info->rate;
        } else {
            s.randr = false;
        }
    }
}

bool processLives(qint64 pid)
{
    return pid > 0 && ::access(QByteArray("/proc/" + QByteArray::number(pid)).constData(), F_OK) == 0;
}

// Every client goes with all it made but this process's own and those of the baseline whose process still runs: a
// client that closed down and kept its resources has no process, and is never kept, so a baseline taken again
// (the client started anew) cannot keep what a customer left. So do the resources of clients that closed down
// temporarily.
void killClients(Connection& x, const State& base)
{
    const qint64 own = ::getpid();
    for (const ClientMark& mark : clientsOf(x)) {
        if (mark.pid == own || (base.clients.contains(mark) && processLives(mark.pid)))
            continue;
        xcb_kill_client(x.c, mark.base);
    }
    xcb_kill_client(x.c, XCB_KILL_ALL_TEMPORARY);
    // A client that ended meanwhile answers with an error: no reason to fail the reset.
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(x.c))
        std::free(event);
}

void putBackProperties(Connection& x, const State& base)
{
    QSet<xcb_atom_t> cutBuffers;
    for (int i = 0; i < 8; ++i)
        cutBuffers.insert(x.atom(QByteArray("CUT_BUFFER" + QByteArray::number(i)).constData()));
    for (const xcb_atom_t atom : rootProperties(x))
        if (!base.properties.contains(atom) || cutBuffers.contains(atom))
            x.check(xcb_delete_property_checked(x.c, x.root, atom), "a root-window property");
    const xcb_atom_t resources = x.atom("RESOURCE_MANAGER");
    bool set = false;
    const QByteArray now = propertyValue(x, resources, &set);
    if (!base.resourcesSet || now == base.resources)
        return;
    quint32 type = 0;
    std::memcpy(&type, base.resources.constData(), 4);
    const quint8 format = quint8(base.resources.at(4));
    const QByteArray value = base.resources.mid(5);
    x.check(xcb_change_property_checked(x.c, XCB_PROP_MODE_REPLACE, x.root, resources, type, format,
                quint32(value.size() / (format / 8)), value.constData()),
        "the X resources");
}

void putBackHosts(Connection& x, const State& base)
{
    State now;
    readHosts(x, now);
    for (const Host& host : now.hosts)
        if (!base.hosts.contains(host))
            x.check(xcb_change_hosts_checked(x.c, XCB_HOST_MODE_DELETE, host.family, quint16(host.address.size()),
                        reinterpret_cast<const quint8*>(host.address.constData())),
                "the host access list");
    for (const Host& host : base.hosts)
        if (!now.hosts.contains(host))
            x.check(xcb_change_hosts_checked(x.c, XCB_HOST_MODE_INSERT, host.family, quint16(host.address.size()),
                        reinterpret_cast<const quint8*>(host.address.constData())),
                "the host access list");
    if (now.accessControl != base.accessControl)
        x.check(xcb_set_access_control_checked(x.c,
                    base.accessControl ? XCB_ACCESS_CONTROL_ENABLE : XCB_ACCESS_CONTROL_DISABLE),
            "the access control");
}

void putBackInput(Connection& x, const State& base)
{
    State now;
    now.xinput = base.xinput;
    now.xkb = base.xkb;
    readInput(x, now);
    // Key by key, and only the keys changed: the server turns each core mapping into its XKB one, which for a key
    // not changed could come out otherwise than it was.
    const auto symsOf = [](const State& s, int key) {
        const int width = s.keysymsPerKey * 4;
        const QByteArray syms = s.keysyms.mid(key * width, width);
        // A wider mapping pads with NoSymbol.
        QByteArray trimmed = syms;
        while (trimmed.size() >= 4 && trimmed.endsWith(QByteArray(4, '\0')))
            trimmed.chop(4);
        return trimmed;
    };
    for (int key = 0; key <= x.maxKey - x.minKey; ++key) {
        if (symsOf(now, key) == symsOf(base, key))
            continue;
        const QByteArray syms = base.keysyms.mid(key * base.keysymsPerKey * 4, base.keysymsPerKey * 4);
        x.check(xcb_change_keyboard_mapping_checked(x.c, 1, quint8(x.minKey + key), base.keysymsPerKey,
                    reinterpret_cast<const xcb_keysym_t*>(syms.constData())),
            "the keyboard mapping");
    }
    if (now.modifiers != base.modifiers) {
        Reply<xcb_set_modifier_mapping_reply_t> set(xcb_set_modifier_mapping_reply(x.c,
            xcb_set_modifier_mapping(x.c, base.keysPerModifier,
                reinterpret_cast<const xcb_keycode_t*>(base.modifiers.constData())),
            nullptr));
        if (!set || set->status != XCB_MAPPING_STATUS_SUCCESS)
            x.failures << QStringLiteral("the modifier mapping (a key is held down)");
    }
    if (now.pointerMap != base.pointerMap) {
        Reply<xcb_set_pointer_mapping_reply_t> set(xcb_set_pointer_mapping_reply(x.c,
            xcb_set_pointer_mapping(x.c, quint8(base.pointerMap.size()),
                reinterpret_cast<const quint8*>(base.pointerMap.constData())),
            nullptr));
        if (!set || set->status != XCB_MAPPING_STATUS_SUCCESS)
            x.failures << QStringLiteral("the pointer's buttons (a button is held down)");
    }
    if (base.xinput) {
        const xcb_atom_t enabled = x.atom("Device Enabled");
        const quint8 on = 1;
        for (const xcb_input_device_id_t device : base.enabledDevices)
            if (!now.enabledDevices.contains(device))
                x.check(xcb_input_xi_change_property_checked(x.c, device, XCB_PROP_MODE_REPLACE, 8, enabled,
                            XCB_ATOM_INTEGER, 1, &on),
                    "an input device switched off");
    }
    if (base.xkb && (now.lockedMods != base.lockedMods || now.lockedGroup != base.lockedGroup))
        x.check(xcb_xkb_latch_lock_state_checked(x.c, XCB_XKB_ID_USE_CORE_KBD, 0xff, base.lockedMods, 1,
                    base.lockedGroup, 0xff, 0, 0),
            "the keyboard's locks");
}

void putBackScreen(Connection& x, const State& base)
{
    State now;
    now.dpms = base.dpms;
    now.randr = base.randr;
    readScreen(x, now);
    const xcb_get_screen_saver_reply_t& s = base.saver;
    x.check(xcb_set_screen_saver_checked(x.c, s.timeout, s.interval, s.prefer_blanking, s.allow_exposures),
        "the screen saver");
    if (now.fontPath != base.fontPath)
        x.check(xcb_set_font_path_checked(x.c, quint16(base.fontCount),
                    reinterpret_cast<const xcb_str_t*>(base.fontPath.constData())),
            "the font path");
    if (base.dpms) {
        x.check(xcb_dpms_set_timeouts_checked(x.c, base.dpmsTimeouts[0], base.dpmsTimeouts[1], base.dpmsTimeouts[2]),
            "the DPMS times");
        if (base.dpmsOn) {
            x.check(xcb_dpms_enable_checked(x.c), "DPMS");
            x.check(xcb_dpms_force_level_checked(x.c, XCB_DPMS_DPMS_MODE_ON), "the monitor's power");
        } else {
            x.check(xcb_dpms_disable_checked(x.c), "DPMS");
        }
    }
    if (base.randr && now.randr
        && (now.sizeId != base.sizeId || now.rotation != base.rotation || now.rate != base.rate)) {
        Reply<xcb_randr_get_screen_info_reply_t> info(
            xcb_randr_get_screen_info_reply(x.c, xcb_randr_get_screen_info(x.c, x.root), nullptr));
        Reply<xcb_randr_set_screen_config_reply_t> set(info
                ? xcb_randr_set_screen_config_reply(x.c,
                      xcb_randr_set_screen_config(x.c, x.root, XCB_CURRENT_TIME, info->config_timestamp,
                          base.sizeId, base.rotation, base.rate),
                      nullptr)
                : nullptr);
        if (!set || set->status != XCB_RANDR_SET_CONFIG_SUCCESS)
            x.failures << QStringLiteral("the screen's size");
    }
}

} // namespace

XServerReset::XServerReset(QByteArray display) : m_display(std::move(display)) {}

XServerReset::~XServerReset() = default;

bool XServerReset::hasBaseline() const
{
    return bool(m_baseline);
}

bool XServerReset::takeBaseline(QString* error)
{
    Connection x(m_display);
    auto state = std::make_unique<State>();
    if (!x.ok() || !useExtensions(x, *state)) {
        if (error)
            *error = QStringLiteral("The X server cannot be reached");
        return false;
    }
    state->clients = clientsOf(x);
    for (const xcb_atom_t atom : rootProperties(x))
        state->properties.insert(atom);
    state->resources = propertyValue(x, x.atom("RESOURCE_MANAGER"), &state->resourcesSet);
    readHosts(x, *state);
    readInput(x, *state);
    readScreen(x, *state);
    if (!x.ok()) {
        if (error)
            *error = QStringLiteral("The X server broke the connection");
        return false;
    }
    m_baseline = std::move(state);
    return true;
}

bool XServerReset::reset(QString* error)
{
    if (!m_baseline)
        return takeBaseline(error);
    Connection x(m_display);
    State extensions;
    if (!x.ok() || !useExtensions(x, extensions)) {
        if (error)
            *error = QStringLiteral("The X server cannot be reached");
        return false;
    }
    killClients(x, *m_baseline);
    putBackProperties(x, *m_baseline);
    putBackHosts(x, *m_baseline);
    putBackInput(x, *m_baseline);
    putBackScreen(x, *m_baseline);
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    if (!x.ok())
        x.failures << QStringLiteral("the connection broke");
    if (!x.failures.isEmpty() && error)
        *error = QStringLiteral("The X server was not put back: ") + x.failures.join(QStringLiteral(", "));
    return x.failures.isEmpty();
}

} // namespace cafe
