/*
 * Records the X input devices in a DeviceState and later brings the server back to that state for
 * those devices that are still there. readDevices fills the state, and the restoring functions
 * call it again to see the present, which they match with the base by id and name together.
 * putBackDevices mends the master and slave hierarchy first, then goes through the devices for
 * their buttons and properties. The stream operators write and read the fields in one shared
 * order, so a change to one needs the same change to the other.
 */
#include "platform/xreset/XDevices.h"

#include <xcb/xinput.h>

namespace cafe::xreset {

namespace {

PropertyHolder deviceProperties(Connection& x, quint16 id)
{
    // The lambdas hold the connection pointer and the id by value, so they don't need `x` itself
    // later, only a connection that is still open.
    xcb_connection_t* c = x.c;
    return PropertyHolder {
        [c, id] {
            QList<xcb_atom_t> atoms;
            Reply<xcb_input_xi_list_properties_reply_t> reply(
                xcb_input_xi_list_properties_reply(c, xcb_input_xi_list_properties(c, id), nullptr));
            if (reply) {
                const xcb_atom_t* list = xcb_input_xi_list_properties_properties(reply.get());
                // Copied, since the list lies inside the reply and goes when the reply is freed.
                atoms = QList<xcb_atom_t>(list, list + reply->num_properties);
            }
            return atoms;
        },
        [c, id](xcb_atom_t atom) {
            // Offset and length count units of 4 bytes, so 1 << 24 asks for up to 64 MiB in one
            // request.
            Reply<xcb_input_xi_get_property_reply_t> reply(xcb_input_xi_get_property_reply(c,
                xcb_input_xi_get_property(c, id, 0, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr));
            if (!reply || reply->type == XCB_NONE)
                return QByteArray();
            // The value follows directly on the reply's fixed part. num_items counts items, not
            // bytes: 9 items of format 32 are 9 * 32 / 8 = 36 bytes.
            return propertyValue(reply->type, reply->format, reply.get() + 1, int(reply->num_items * reply->format / 8));
        },
        [c, id](xcb_atom_t atom, xcb_atom_t type, quint8 format, quint32 count, const void* data) {
            return xcb_input_xi_change_property_checked(c, id, XCB_PROP_MODE_REPLACE, format, atom, type, count, data);
        },
        [c, id](xcb_atom_t atom) { return xcb_input_xi_delete_property_checked(c, id, atom); },
    };
}

QByteArray buttonsOf(Connection& x, quint16 id)
{
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_input_get_device_button_mapping_reply_t> reply(xcb_input_get_device_button_mapping_reply(x.c,
        xcb_input_get_device_button_mapping(x.c, quint8(id)), &error));
    std::free(error);
    return reply ? bytes(xcb_input_get_device_button_mapping_map(reply.get()), reply->map_size) : QByteArray();
}

template <class Change>
void changeHierarchy(Connection& x, const Change& change, const char* what)
{
    // Each kind of change begins with the same type and length fields, which lets one cast serve
    // them all. The 1 is the number of changes sent.
    x.check(xcb_input_xi_change_hierarchy_checked(x.c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(&change)),
        what);
}

const DeviceState::Device* find(const DeviceState& state, const DeviceState::Device& same)
{
    for (const DeviceState::Device& device : state.devices)
        if (device.id == same.id && device.name == same.name)
            return &device;
    return nullptr;
}

bool isMaster(quint16 type)
{
    return type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER || type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD;
}

// Masters that came since go, with their slaves floating until they are hung back where they were.
void putBackHierarchy(Connection& x, const DeviceState& base)
{
    DeviceState now;
    readDevices(x, now);
    for (const DeviceState::Device& device : now.devices) {
        // Removing a master pointer takes its paired master keyboard along, so the keyboard gets
        // no request of its own.
        if (device.type != XCB_INPUT_DEVICE_TYPE_MASTER_POINTER || find(base, device))
            continue;
        // The length field counts units of 4 bytes: this 12-byte change gives 3.
        const xcb_input_remove_master_t remove {XCB_INPUT_HIERARCHY_CHANGE_TYPE_REMOVE_MASTER,
            sizeof(xcb_input_remove_master_t) / 4, device.id, XCB_INPUT_CHANGE_MODE_FLOAT, 0, 0, 0};
        changeHierarchy(x, remove, "an input device's master");
    }
    // Read again because the removals above have set slaves floating, which changes their type and
    // attachment.
    readDevices(x, now);
    for (const DeviceState::Device& was : base.devices) {
        const DeviceState::Device* is = find(now, was);
        // Left alone are devices that are gone, masters, whose attachment names their paired
        // master, and slaves that already hang where they did.
        if (!is || isMaster(was.type) || (is->type == was.type && is->attachment == was.attachment))
            continue;
        if (was.type == XCB_INPUT_DEVICE_TYPE_FLOATING_SLAVE) {
            const xcb_input_detach_slave_t detach {XCB_INPUT_HIERARCHY_CHANGE_TYPE_DETACH_SLAVE,
                sizeof(xcb_input_detach_slave_t) / 4, was.id, {0, 0}};
            changeHierarchy(x, detach, "an input device's master");
        } else {
            const xcb_input_attach_slave_t attach {XCB_INPUT_HIERARCHY_CHANGE_TYPE_ATTACH_SLAVE,
                sizeof(xcb_input_attach_slave_t) / 4, was.id, was.attachment};
            changeHierarchy(x, attach, "an input device's master");
        }
    }
}

} // namespace

void readDevices(Connection& x, DeviceState& state)
{
    state.devices.clear();
    Reply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(x.c, xcb_input_xi_query_device(x.c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!devices)
        return;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it))
        state.devices.append(DeviceState::Device {it.data->deviceid, it.data->type, it.data->attachment,
            bytes(xcb_input_xi_device_info_name(it.data), it.data->name_len), {}, {}});
    for (DeviceState::Device& device : state.devices) {
        // A master's buttons stay empty, which putBackDevices takes as nothing to restore.
        if (!isMaster(device.type))
            device.buttons = buttonsOf(x, device.id);
        device.properties = readProperties(deviceProperties(x, device.id));
    }
}

QList<quint16> keyboardsOf(const DeviceState& state)
{
    QList<quint16> masters;
    QList<quint16> slaves;
    for (const DeviceState::Device& device : state.devices) {
        if (device.type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD)
            masters << device.id;
        else if (device.type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD)
            slaves << device.id;
    }
    // Each group keeps the server's order: keyboards 5 (slave), 3 (master) and 7 (master) come out
    // as 3, 7, 5.
    return masters + slaves;
}

void putBackDevices(Connection& x, const DeviceState& base)
{
    putBackHierarchy(x, base);
    DeviceState now;
    readDevices(x, now);
    for (const DeviceState::Device& was : base.devices) {
        // One pulled out takes what was set on it along.
        if (!find(now, was))
            continue;
        if (!was.buttons.isEmpty() && buttonsOf(x, was.id) != was.buttons) {
            // A request without an X error can still be turned down by its status, for example as
            // busy while an affected button is held down, so both the reply and the status are
            // looked at.
            Reply<xcb_input_set_device_button_mapping_reply_t> set(xcb_input_set_device_button_mapping_reply(x.c,
                xcb_input_set_device_button_mapping(x.c, quint8(was.id), quint8(was.buttons.size()),
                    reinterpret_cast<const quint8*>(was.buttons.constData())),
                nullptr));
            if (!set || set->status != XCB_MAPPING_STATUS_SUCCESS)
                x.failures << QStringLiteral("the buttons of input device %1").arg(was.id);
        }
        putBackProperties(x, deviceProperties(x, was.id), was.properties, "an input device's property");
    }
}

QList<quint16> stillThere(Connection& x, const DeviceState& base)
{
    DeviceState now;
    readDevices(x, now);
    QList<quint16> ids;
    for (const DeviceState::Device& device : base.devices)
        if (find(now, device))
            ids << device.id;
    return ids;
}

QDataStream& operator<<(QDataStream& out, const DeviceState& state)
{
    out << qint32(state.devices.size());
    for (const DeviceState::Device& device : state.devices)
        out << device.id << device.type << device.attachment << device.name << device.buttons << device.properties;
    return out;
}

QDataStream& operator>>(QDataStream& in, DeviceState& state)
{
    // Stays 0 if nothing can be read. The status check in the loop ends it at the first failed
    // read, however large the count; the caller learns of the failure from the stream's status.
    qint32 count = 0;
    in >> count;
    state.devices.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DeviceState::Device device;
        in >> device.id >> device.type >> device.attachment >> device.name >> device.buttons >> device.properties;
        state.devices.append(device);
    }
    return in;
}

} // namespace cafe::xreset
