/*
 * Takes a snapshot of an X server's settings and clients, and later writes it back over whatever
 * programs changed in between. Taking it asks first which extensions the server has, since those
 * flags decide what the reading functions ask for, then fills one State that is held in memory
 * and, where a path was given, in a file. A reset takes the State from memory, else from the file,
 * else makes the present state the new one. With a State at hand it opens a connection of its own,
 * ends the programs first and then puts the settings back group by group. A step that fails adds a
 * name to the connection's failures and the next one still runs, so the result covers the whole
 * pass.
 */
#include "platform/xreset/XServerReset.h"

#include "platform/process/ProcessStart.h"
#include "platform/xreset/XConnection.h"
#include "platform/xreset/XDevices.h"
#include "platform/xreset/XKeyboards.h"
#include "platform/xreset/XOutputs.h"

#include <QDataStream>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QTextStream>
#include <QUuid>

#include <xcb/dpms.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
// The header names a member "explicit", a word of C++.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <unistd.h>

namespace cafe {

using namespace xreset;

namespace {

// A client of the server: its resource base and, for a local one, its process (-1 unknown) and that process's start
// (empty when it does not run). A slot freed by one client is taken by the next, and a process id by a later
// process, so both together tell a later client in the same slot apart.
struct ClientMark {
    quint32 base = 0;
    qint64 pid = -1;
    QByteArray started;
    // Comparing all three fields is what lets killClients look a mark up in the baseline: the same
    // base and process id with another start is another client.
    bool operator==(const ClientMark&) const = default;
};

// An entry of the host access list, its address kept as raw bytes because their meaning depends on
// the family: four bytes for an IPv4 host, text for a server-interpreted one.
struct Host {
    quint8 family = 0;
    QByteArray address;
    bool operator==(const Host&) const = default;
};

} // namespace

// Besides the baseline itself, a State serves as scratch space for what the server says now and
// for the extension flags of a connection. A field added here has to go into serialized() and
// parse() at the same place, with a new FileMagic.
struct XServerReset::State {
    // An atom of a name of its own, made with the state: atoms last as long as the server (and its state), so
    // one found again tells the same server, not restarted or reset since.
    QByteArray server;
    QList<ClientMark> clients;
    Properties properties; // the root window's
    bool accessControl = true;
    QList<Host> hosts;
    // The width of a row in `keysyms`, in symbols of four bytes: with 7 symbols a key, the row of
    // the key at index 30 starts at byte 30 * 7 * 4 = 840.
    quint8 keysymsPerKey = 0;
    QByteArray keysyms;
    // `modifiers` holds eight rows of this many keycodes, one row for each modifier.
    quint8 keysPerModifier = 0;
    QByteArray modifiers;
    QByteArray pointerMap;
    // The server's whole reply as bytes, turned back into its struct when the values are sent.
    QByteArray saver;
    QByteArray fontPath; // the server's own list of STR
    // How many strings `fontPath` holds: the request that sets the path needs the count beside the
    // bytes.
    qint32 fontCount = 0;
    bool dpms = false; // capable
    bool dpmsOn = false;
    quint16 dpmsTimeouts[3] = {0, 0, 0};
    // Also false when the server has RandR but the outputs could not be read, so that a reset
    // leaves the screens as they are.
    bool randr = false;
    OutputState outputs;
    bool xinput = false;
    DeviceState devices;
    bool xkb = false;
    quint8 lockedMods = 0;
    quint8 lockedGroup = 0;
    KeyboardState keyboards;
};

namespace {

using State = XServerReset::State;

// Raise when what is written changes: a file of another layout is not read.
constexpr quint32 FileMagic = 0x58527332; // "XRs2"

// The order of the fields is the file's layout, so the operator that reads must follow it exactly.
QDataStream& operator<<(QDataStream& out, const ClientMark& mark)
{
    return out << mark.base << mark.pid << mark.started;
}
QDataStream& operator>>(QDataStream& in, ClientMark& mark)
{
    return in >> mark.base >> mark.pid >> mark.started;
}
QDataStream& operator<<(QDataStream& out, const Host& host)
{
    return out << host.family << host.address;
}
QDataStream& operator>>(QDataStream& in, Host& host)
{
    return in >> host.family >> host.address;
}

// Writes the fields in a fixed order behind the magic number; parse() reads them in the same one.
QByteArray serialized(const State& s)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Fixes how Qt encodes its types, so that a program built with a later Qt still reads the
    // file.
    out.setVersion(QDataStream::Qt_6_4);
    out << FileMagic << s.server << s.clients << s.properties << s.accessControl << s.hosts << s.keysymsPerKey
        << s.keysyms << s.keysPerModifier << s.modifiers << s.pointerMap << s.saver << s.fontPath << s.fontCount
        << s.dpms << s.dpmsOn << s.dpmsTimeouts[0] << s.dpmsTimeouts[1] << s.dpmsTimeouts[2] << s.randr << s.outputs
        << s.xinput << s.devices << s.xkb << s.lockedMods << s.lockedGroup << s.keyboards;
    return data;
}

// Fills `s` from a file's bytes. On false `s` may be half filled, so the caller has to drop it.
bool parse(const QByteArray& data, State& s)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    in >> magic;
    // Checked before the rest, as the fields of another layout would be read into the wrong
    // places.
    if (magic != FileMagic)
        return false;
    in >> s.server >> s.clients >> s.properties >> s.accessControl >> s.hosts >> s.keysymsPerKey >> s.keysyms
        >> s.keysPerModifier >> s.modifiers >> s.pointerMap >> s.saver >> s.fontPath >> s.fontCount >> s.dpms
        >> s.dpmsOn >> s.dpmsTimeouts[0] >> s.dpmsTimeouts[1] >> s.dpmsTimeouts[2] >> s.randr >> s.outputs >> s.xinput
        >> s.devices >> s.xkb >> s.lockedMods >> s.lockedGroup >> s.keyboards;
    // A short file sets the stream's status, and bytes left over mean another layout. "XRs2 but
    // not a state" passes the magic number, then has " but" read as the length 0x20627574 of the
    // first array, far more than is there, and fails here. A state without its server's atom name
    // could not be matched to a server.
    return in.status() == QDataStream::Ok && in.atEnd() && !s.server.isEmpty();
}

// Tells the server which version of each extension this connection speaks, which has to come
// before the extension's other requests, and notes in `s` what can be used. A missing extension
// just leaves its flag false; the result is false when the connection itself is broken.
bool useExtensions(Connection& x, State& s)
{
    // Version 1.2 is the one that brought the request for process ids, which clientsOf uses.
    if (x.has(&xcb_res_id))
        std::free(xcb_res_query_version_reply(x.c, xcb_res_query_version(x.c, 1, 2), nullptr));
    if (x.has(&xcb_randr_id)) {
        Reply<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(x.c, xcb_randr_query_version(x.c, 1, 5), nullptr));
        // Monitors set by hand came with RandR 1.5: a server of 1.4 counts as having none of it,
        // one of 2.0 would pass.
        s.randr = v && (v->major_version > 1 || v->minor_version >= 5);
    }
    if (x.has(&xcb_input_id)) {
        Reply<xcb_input_xi_query_version_reply_t> v(
            xcb_input_xi_query_version_reply(x.c, xcb_input_xi_query_version(x.c, 2, 2), nullptr));
        // Masters and attachment belong to version 2 of the input extension.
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
        // The extension can be there on a screen that cannot save power, so its presence alone is
        // not enough.
        s.dpms = capable && capable->capable;
    }
    return x.ok();
}

// Lists the clients in two steps: the first request gives each resource base, the second the
// process behind it. A client for which the server names no process keeps -1 and an empty start.
// Without the extension the list is empty.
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
        list.append(ClientMark {it.data->resource_base, -1, {}});
    // None in place of a client asks about all of them in one request.
    xcb_res_client_id_spec_t all {XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(x.c, xcb_res_query_client_ids(x.c, 1, &all), nullptr));
    if (!ids)
        return list;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        // The value is read as 32 bits below, so an entry shorter than four bytes is passed over.
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || it.data->length < 4)
            continue;
        const quint32 pid = *xcb_res_client_id_value_value(it.data);
        // The two replies are joined by resource base, not by position: the second need not name
        // each client of the first.
        for (ClientMark& mark : list)
            if (mark.base == it.data->spec.client) {
                mark.pid = pid;
                // Read now, while the process is there to ask; killClients later compares it with
                // the start read anew.
                mark.started = startTimeOf(pid);
            }
    }
    return list;
}

// Gives the shared property code four functions for the root window: list, read, write and delete.
// They hold the bare connection pointer, so they must not outlive `x`.
PropertyHolder rootProperties(Connection& x)
{
    xcb_connection_t* c = x.c;
    const xcb_window_t root = x.root;
    return PropertyHolder {
        [c, root] {
            QList<xcb_atom_t> atoms;
            Reply<xcb_list_properties_reply_t> reply(
                xcb_list_properties_reply(c, xcb_list_properties(c, root), nullptr));
            if (reply) {
                const xcb_atom_t* list = xcb_list_properties_atoms(reply.get());
                atoms = QList<xcb_atom_t>(list, list + xcb_list_properties_atoms_length(reply.get()));
            }
            return atoms;
        },
        [c, root](xcb_atom_t atom) {
            // The length counts units of four bytes, so up to 64 MiB of a value is read. Type ANY
            // accepts whatever type the property has.
            Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr));
            // A property can be deleted between the listing and this request; the reply then has
            // no type, and the value comes back empty.
            if (!reply || reply->type == XCB_NONE)
                return QByteArray();
            return propertyValue(reply->type, reply->format, xcb_get_property_value(reply.get()),
                xcb_get_property_value_length(reply.get()));
        },
        [c, root](xcb_atom_t atom, xcb_atom_t type, quint8 format, quint32 count, const void* data) {
            return xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, root, atom, type, format, count, data);
        },
        [c, root](xcb_atom_t atom) { return xcb_delete_property_checked(c, root, atom); },
    };
}

// Reads whether access control is on and who is on the list. Without a reply `s` stays as it was.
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

// Reads the core keymap, modifiers and pointer buttons, and the XKB locks if `s.xkb` was set
// beforehand. A part without a reply keeps what `s` held.
void readInput(Connection& x, State& s)
{
    // Keycodes run from minKey to maxKey, both included: 8 to 255 makes 248 keys, which still fits
    // the request's single byte.
    const int keys = x.maxKey - x.minKey + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(xcb_get_keyboard_mapping_reply(x.c,
        xcb_get_keyboard_mapping(x.c, x.minKey, quint8(keys)), nullptr));
    if (keyboard) {
        s.keysymsPerKey = keyboard->keysyms_per_keycode;
        // The length counts symbols of 32 bits each, hence the factor 4.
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
    if (s.xkb) {
        Reply<xcb_xkb_get_state_reply_t> state(
            xcb_xkb_get_state_reply(x.c, xcb_xkb_get_state(x.c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        if (state) {
            s.lockedMods = state->lockedMods;
            s.lockedGroup = state->lockedGroup;
        }
    }
}

// Reads the screen saver, the font path and, if `s.dpms` was set beforehand, the power saving.
void readScreen(Connection& x, State& s)
{
    Reply<xcb_get_screen_saver_reply_t> saver(xcb_get_screen_saver_reply(x.c, xcb_get_screen_saver(x.c), nullptr));
    if (saver)
        s.saver = raw(*saver);
    Reply<xcb_get_font_path_reply_t> fonts(xcb_get_font_path_reply(x.c, xcb_get_font_path(x.c), nullptr));
    if (fonts) {
        s.fontCount = fonts->path_len;
        s.fontPath.clear();
        // Each path is stored as the protocol sends it, a length byte and then the name:
        // "built-ins" becomes the byte 9 and nine letters. The list can so be sent back without
        // being built again.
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
}

// Every client goes with all it made but this process's own and those of the baseline whose same process still
// runs: a client that closed down and kept its resources has no process, and is never kept, so a baseline taken
// again (the client started anew) cannot keep what a customer left. So do the resources of clients that closed down
// temporarily.
void killClients(Connection& x, const State& base)
{
    const qint64 own = ::getpid();
    for (const ClientMark& mark : clientsOf(x)) {
        // The empty start is tested apart, because a client without a process could equal a mark
        // in the baseline that had none either.
        if (mark.pid == own || (!mark.started.isEmpty() && base.clients.contains(mark)))
            continue;
        xcb_kill_client(x.c, mark.base);
    }
    // Needed beside the loop, which passes over a client of the baseline whose process runs on
    // though its connection is closed.
    xcb_kill_client(x.c, XCB_KILL_ALL_TEMPORARY);
    // A client that ended meanwhile answers with an error: no reason to fail the reset.
    x.sync();
}

// RESOURCE_MANAGER among them, the X resources every new program reads; the cut buffers always go.
void putBackRootProperties(Connection& x, const State& base)
{
    // Handed over as properties to remove whatever the baseline says, so a cut buffer filled
    // before it was taken goes too.
    QList<xcb_atom_t> cutBuffers;
    for (int i = 0; i < 8; ++i)
        cutBuffers << x.atom(QByteArray("CUT_BUFFER" + QByteArray::number(i)).constData());
    putBackProperties(x, rootProperties(x), base.properties, "a root-window property", cutBuffers);
}

// Compares both ways and sends the differences alone: with A and B in the baseline and B and C
// now, C is taken off, A is added and B is not touched.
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
    // Comes after the list, so that the switch takes effect on the entries already put right.
    if (now.accessControl != base.accessControl)
        x.check(xcb_set_access_control_checked(x.c,
                    base.accessControl ? XCB_ACCESS_CONTROL_ENABLE : XCB_ACCESS_CONTROL_DISABLE),
            "the access control");
}

// Puts back the core mappings and the locks where they differ from the baseline. It reads the
// server's present state itself, so it has to run after the keymaps are loaded, which may change
// these mappings.
void putBackInput(Connection& x, const State& base)
{
    State now;
    // readInput asks for the locks only with this set; left false, `now` would show none and the
    // comparison below would be wrong.
    now.xkb = base.xkb;
    readInput(x, now);
    // Key by key, and only the keys changed: the server turns each core mapping into its XKB one, which for a key
    // not changed could come out otherwise than it was.
    const auto symsOf = [](const State& s, int key) {
        // Four bytes a symbol, and each State is cut by its own width, since a program can have
        // made the mapping wider or narrower.
        const int width = s.keysymsPerKey * 4;
        const QByteArray syms = s.keysyms.mid(key * width, width);
        // A wider mapping pads with NoSymbol.
        QByteArray trimmed = syms;
        // Drops whole empty symbols from the end: a, A, 0, 0 in a mapping four wide equals a, A in
        // one two wide, and the key is not sent.
        while (trimmed.size() >= 4 && trimmed.endsWith(QByteArray(4, '\0')))
            trimmed.chop(4);
        return trimmed;
    };
    // `key` is an index from zero; the keycode sent is minKey more, so index 30 is keycode 38
    // where the lowest is 8.
    for (int key = 0; key <= x.maxKey - x.minKey; ++key) {
        if (symsOf(now, key) == symsOf(base, key))
            continue;
        // The full row, padding included, because the request expects exactly keysymsPerKey
        // symbols.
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
        // This request answers with a status instead of an error: the server refuses as busy while
        // a key concerned is down, so the reply has to be looked at.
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
    // The mask 0xff names all eight modifiers, so one locked since is released as well: with 0 in
    // the baseline and 2 now, Caps Lock goes off. The 1 makes the group count too.
    if (base.xkb && (now.lockedMods != base.lockedMods || now.lockedGroup != base.lockedGroup))
        x.check(xcb_xkb_latch_lock_state_checked(x.c, XCB_XKB_ID_USE_CORE_KBD, 0xff, base.lockedMods, 1,
                    base.lockedGroup, 0xff, 0, 0),
            "the keyboard's locks");
}

// The root window's background and cursor outlive the program that set them (a picture as wallpaper too) and
// cannot be read back: None gives the server's own.
void putBackRootWindow(Connection& x)
{
    // The values must stand in the order of their mask bits, background before cursor.
    const quint32 none[] = {XCB_BACK_PIXMAP_NONE, XCB_CURSOR_NONE};
    x.check(xcb_change_window_attributes_checked(x.c, x.root, XCB_CW_BACK_PIXMAP | XCB_CW_CURSOR, none),
        "the root window's background");
    // A new background is not painted by itself. Width and height of zero reach to the window's
    // edges, so the whole root window is cleared to it.
    xcb_clear_area(x.c, 0, x.root, 0, 0, 0, 0);
}

// The screen saver and DPMS are set without a comparison; only the font path is compared first.
void putBackScreen(Connection& x, const State& base)
{
    State now;
    // Has readScreen ask for the DPMS values where the baseline has them.
    now.dpms = base.dpms;
    readScreen(x, now);
    const auto s = fromRaw<xcb_get_screen_saver_reply_t>(base.saver);
    x.check(xcb_set_screen_saver_checked(x.c, s.timeout, s.interval, s.prefer_blanking, s.allow_exposures),
        "the screen saver");
    if (now.fontPath != base.fontPath)
        x.check(xcb_set_font_path_checked(x.c, quint16(base.fontCount),
                    reinterpret_cast<const xcb_str_t*>(base.fontPath.constData())),
            "the font path");
    if (base.dpms) {
        x.check(xcb_dpms_set_timeouts_checked(x.c, base.dpmsTimeouts[0], base.dpmsTimeouts[1], base.dpmsTimeouts[2]),
            "the DPMS times");
        // The level comes after enabling, as the server refuses it while DPMS is off. It also
        // wakes a monitor that a program had put to sleep.
        if (base.dpmsOn) {
            x.check(xcb_dpms_enable_checked(x.c), "DPMS");
            x.check(xcb_dpms_force_level_checked(x.c, XCB_DPMS_DPMS_MODE_ON), "the monitor's power");
        } else {
            x.check(xcb_dpms_disable_checked(x.c), "DPMS");
        }
    }
}

// Written whole or not at all, readable by this user alone.
bool writePrivateFile(const QString& path, const QByteArray& data)
{
    // Writes to a temporary file beside the target, which commit() renames over it; if a step
    // before fails, the temporary file is dropped and an earlier baseline stays.
    QSaveFile file(path);
    // The permissions are set before the first byte is written, so the data is at no time readable
    // by others.
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(data) == data.size() && file.commit();
}

} // namespace

// Stores the two names and nothing more; no connection is made until a baseline is taken, loaded
// or put back.
XServerReset::XServerReset(QByteArray display, QString baselineFile)
    : m_display(std::move(display)), m_baselineFile(std::move(baselineFile))
{
}

// Defined here, where State is complete: the header knows it by name alone, and the unique_ptr has
// to delete it.
XServerReset::~XServerReset() = default;

// Tells of the state in memory alone; one lying in the file counts once reset() has loaded it.
bool XServerReset::hasBaseline() const
{
    return bool(m_baseline);
}

// Works on a State of its own and moves it into place at the end, so a failure leaves an earlier
// baseline as it was.
bool XServerReset::takeBaseline(QString* error)
{
    Connection x(m_display);
    auto state = std::make_unique<State>();
    if (!x.ok() || !useExtensions(x, *state)) {
        if (error)
            *error = QStringLiteral("The X server cannot be reached");
        return false;
    }
    // A fresh random id makes the name unlike that of any other baseline.
    state->server = "_ZORVANE_BASELINE_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    // Creates the atom in the server; loadBaseline later looks for this name.
    x.atom(state->server.constData());
    state->clients = clientsOf(x);
    state->properties = readProperties(rootProperties(x));
    readHosts(x, *state);
    readInput(x, *state);
    readScreen(x, *state);
    if (state->randr)
        state->randr = readOutputs(x, state->outputs);
    if (state->xinput)
        readDevices(x, state->devices);
    // Without the input extension there are no device ids to go by, so the core keyboard stands
    // for them.
    const QList<quint16> keyboards =
        state->xinput ? keyboardsOf(state->devices) : QList<quint16> {XCB_XKB_ID_USE_CORE_KBD};
    if (!readKeyboards(x, m_display, state->xkb, keyboards, state->keyboards, error))
        return false;
    // A reply that did not come leaves a field at its default without a word, so a connection lost
    // on the way has to be caught before the state is kept.
    if (!x.ok()) {
        if (error)
            *error = QStringLiteral("The X server broke the connection");
        return false;
    }
    // Without it a client started again would take the next state as it finds it, a customer's changes in it.
    if (!m_baselineFile.isEmpty() && !writePrivateFile(m_baselineFile, serialized(*state)))
        QTextStream(stderr) << "The X server's first state could not be kept in " << m_baselineFile << '\n';
    // Reached even when the file could not be written: this process can still reset, a restarted
    // one could not.
    m_baseline = std::move(state);
    return true;
}

// Sets m_baseline only if the file can be read, parses and was taken of the server now running;
// else it stays null and reset() takes a new one.
void XServerReset::loadBaseline()
{
    QFile file(m_baselineFile);
    if (m_baselineFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    auto state = std::make_unique<State>();
    if (!parse(file.readAll(), *state)) {
        QTextStream(stderr) << "The X server's first state in " << m_baselineFile << " is ignored: it cannot be read\n";
        return;
    }
    Connection x(m_display);
    // The second argument asks for the atom without making it; creating it here would make each
    // server look like the right one.
    if (!x.ok() || x.atom(state->server.constData(), true) == XCB_NONE) {
        QTextStream(stderr) << "The X server's first state in " << m_baselineFile
                            << " is ignored: it was taken of another X server\n";
        return;
    }
    m_baseline = std::move(state);
}

bool XServerReset::reset(QString* error)
{
    if (!m_baseline)
        loadBaseline();
    // With nothing to go back to, the state as found becomes the baseline: true then means that it
    // was taken, and nothing has been put back.
    if (!m_baseline)
        return takeBaseline(error);
    Connection x(m_display);
    // Used for its flags alone. They are asked anew because each connection has to announce its
    // versions, and a step needs the extension both now and in the baseline.
    State extensions;
    if (!x.ok() || !useExtensions(x, extensions)) {
        if (error)
            *error = QStringLiteral("The X server cannot be reached");
        return false;
    }
    const State& base = *m_baseline;
    // First, so that none of these programs can change a setting again after it was put back.
    killClients(x, base);
    putBackRootProperties(x, base);
    putBackRootWindow(x);
    putBackHosts(x, base);
    // The devices hang where they did before their keymaps are loaded.
    const bool devices = base.xinput && extensions.xinput;
    if (devices)
        putBackDevices(x, base.devices);
    // A keyboard pulled out takes its keymap along; the core keyboard's is put back all the same.
    putBackKeyboards(x, m_display, base.keyboards, devices ? stillThere(x, base.devices) : QList<quint16>());
    // After the keymaps, so that the comparison inside sees what loading them made of the core
    // mappings.
    putBackInput(x, base);
    putBackScreen(x, base);
    if (base.randr && extensions.randr)
        putBackOutputs(x, base.outputs);
    x.sync();
    // Requests on a broken connection do nothing, so the break itself counts as a failure even if
    // no step reported one.
    if (!x.ok())
        x.failures << QStringLiteral("the connection broke");
    // Names each step that failed, so one message can hold several, such as the font path and the
    // screen saver.
    if (!x.failures.isEmpty() && error)
        *error = QStringLiteral("The X server was not put back: ") + x.failures.join(QStringLiteral(", "));
    return x.failures.isEmpty();
}

} // namespace cafe
