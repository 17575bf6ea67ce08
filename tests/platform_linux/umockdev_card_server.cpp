/*
 * Presents simulated USB cards as usbfs device nodes in a umockdev testbed, so that a program's
 * ordinary USB ioctls end up in sim::UsbCard. AddCard creates the card, attaches HandleIoctl to
 * its node and describes the device to the testbed; the other methods find a card by its port and
 * throw if it was not added. A submitted URB is carried out at once and then waits in a queue
 * until the client reaps it. One mutex covers all cards, because requests arrive on the testbed's
 * thread while a test changes the cards from its own.
 */
#include "platform_linux/umockdev_card_server.h"

#include <errno.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace usbtest {

// The settings are kept beside the card they built, because Replug needs them to build another.
struct UmockdevCardServer::Device {
  int port = 0;
  sim::UsbCardKind kind = sim::UsbCardKind::kFifo4;
  uint16_t vendor_id = 0;
  bool high_speed = true;
  sim::UsbSpiTarget* target = nullptr;
  std::unique_ptr<sim::UsbCard> card;
  UMockdevIoctlBase* handler = nullptr;
  // Each entry owns one reference, dropped when the URB is reaped or when the server is destroyed.
  std::deque<UMockdevIoctlData*> done;  // completed URBs waiting to be reaped
  Counts counts;
  int claim_error = 0;
  std::string node;
  // Points to the server's single mutex, so that HandleIoctl, which is given only the Device, can
  // lock it.
  std::mutex* mutex = nullptr;
};

namespace {

std::string Hex(const uint8_t* data, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", data[i]);
    s += b;
  }
  return s;
}

// A control URB: the 8-byte setup packet, then the data stage. Standard GET_DESCRIPTOR requests
// are answered from the card; anything else stalls.
int Control(sim::UsbCard& card, uint8_t* buffer, int length, int& actual) {
  // The setup packet is read without further checks below, so a shorter buffer, including a null
  // one of length 0, must be turned away here.
  if (length < 8) return -EINVAL;
  const uint8_t request_type = buffer[0], request = buffer[1];
  const uint8_t type = buffer[3], index = buffer[2];
  // Bytes 6 and 7 are the requested length, low byte first, limited to the room after the setup
  // packet. With a length of 72 and a request for 255, want is min(255, 64) = 64.
  const int want = std::min<int>(buffer[6] | buffer[7] << 8, length - 8);
  // 0x80 is a standard read addressed to the device and 6 is GET_DESCRIPTOR. In a URB's status
  // -EPIPE means a stall.
  if (request_type != 0x80 || request != 6) return -EPIPE;
  std::vector<uint8_t> d;
  if (type == 1) {
    const auto dd = card.DeviceDescriptor();
    d.assign(dd.begin(), dd.end());
  } else if (type == 2) {
    d = card.ConfigDescriptor();
  } else if (type == 3) {
    auto s = card.StringDescriptor(index);
    if (!s) return -EPIPE;
    d = *s;
  } else {
    return -EPIPE;
  }
  // Counts the data stage alone, without the 8 setup bytes, as usbfs does. An 18-byte descriptor
  // asked for with room for 64 gives 18.
  actual = std::min<int>(want, static_cast<int>(d.size()));
  std::memcpy(buffer + 8, d.data(), static_cast<size_t>(actual));
  return 0;
}

// Bit 7 of the endpoint address marks the direction towards the host. After a failed transfer,
// plugged() decides between a protocol error on a card still present and -ENODEV for one that is
// gone.
int Bulk(sim::UsbCard& card, uint8_t endpoint, uint8_t* buffer, int length, int& actual) {
  if (endpoint & 0x80) {
    const auto r = card.BulkIn(endpoint, static_cast<size_t>(length));
    if (!r) return card.plugged() ? -EPROTO : -ENODEV;
    actual = static_cast<int>(r->size());
    if (actual > 0) std::memcpy(buffer, r->data(), r->size());
    return 0;
  }
  if (!card.BulkOut(endpoint, buffer, static_cast<size_t>(length))) {
    return card.plugged() ? -EPROTO : -ENODEV;
  }
  actual = length;
  return 0;
}

// Runs with the shared mutex held and completes the client on every path that returns TRUE.
// Returning FALSE leaves the request to umockdev.
gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
  auto* dev = static_cast<UmockdevCardServer::Device*>(user);
  std::lock_guard<std::mutex> lock(*dev->mutex);
  const gulong request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  sim::UsbCard& card = *dev->card;
  // Completes the client itself when the card is gone, so a caller that gets true must return at
  // once and not complete it again.
  const auto refuse_if_gone = [&] {
    if (card.plugged()) return false;
    ++dev->counts.refused;
    umockdev_ioctl_client_complete(client, -1, ENODEV);
    return true;
  };

  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      if (refuse_if_gone()) return TRUE;
      UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
      const uint32_t v = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                         USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
      std::memcpy(caps->data, &v, sizeof(v));
      umockdev_ioctl_client_complete(client, 0, 0);
      g_object_unref(caps);
      return TRUE;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
      if (refuse_if_gone()) return TRUE;
      // Counted before the error check, so refused claims are included, but not those made after
      // an unplug.
      ++dev->counts.claims;
      if (dev->claim_error != 0) {
        umockdev_ioctl_client_complete(client, -1, dev->claim_error);
      } else {
        umockdev_ioctl_client_complete(client, 0, 0);
      }
      return TRUE;
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
    case USBDEVFS_IOCTL:  // reattaching a kernel driver after release: there is none
      if (refuse_if_gone()) return TRUE;
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    case USBDEVFS_GETDRIVER:
      // ENODATA is how usbfs says that no kernel driver is bound to the interface.
      umockdev_ioctl_client_complete(client, -1, ENODATA);
      return TRUE;
    case USBDEVFS_SUBMITURB: {
      if (refuse_if_gone()) return TRUE;
      UMockdevIoctlData* urb_data =
          umockdev_ioctl_data_resolve(arg, 0, sizeof(struct usbdevfs_urb), nullptr);
      auto* urb = reinterpret_cast<struct usbdevfs_urb*>(urb_data->data);
      UMockdevIoctlData* buffer = nullptr;
      // An empty transfer has no memory to fetch, so bytes stays null; Control rejects such a
      // length and Bulk copies nothing for an input of size 0.
      if (urb->buffer_length > 0) {
        buffer = umockdev_ioctl_data_resolve(urb_data, offsetof(struct usbdevfs_urb, buffer),
                                             static_cast<gsize>(urb->buffer_length), nullptr);
      }
      uint8_t* bytes = buffer != nullptr ? buffer->data : nullptr;
      int actual = 0;
      int status;
      if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
        ++dev->counts.control;
        status = Control(card, bytes, urb->buffer_length, actual);
      } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
        ++dev->counts.bulk;
        status = Bulk(card, urb->endpoint, bytes, urb->buffer_length, actual);
      } else {
        status = -EINVAL;
      }
      // The transfer's outcome goes into the URB while the ioctl itself succeeds. A stalled or
      // failed transfer is thus still queued, and the client learns of it on reaping.
      urb->status = status;
      urb->actual_length = actual;
      if (buffer != nullptr) g_object_unref(buffer);  // stays linked to urb_data
      // The queue takes over the reference to urb_data, which is why it is not dropped here.
      dev->done.push_back(urb_data);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
      // There is no check for an unplugged card, so URBs finished earlier can still be collected.
      // With an empty queue even the blocking form gets EAGAIN.
      ++dev->counts.reaps;
      if (dev->done.empty()) {
        umockdev_ioctl_client_complete(client, -1, EAGAIN);
        return TRUE;
      }
      UMockdevIoctlData* urb_data = dev->done.front();
      dev->done.pop_front();
      UMockdevIoctlData* urb_ptr = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
      // Writes the client's own address of the URB into its pointer, which is how the client
      // recognises which transfer has ended.
      umockdev_ioctl_data_set_ptr(urb_ptr, 0, urb_data);
      umockdev_ioctl_client_complete(client, 0, 0);
      g_object_unref(urb_ptr);
      g_object_unref(urb_data);
      return TRUE;
    }
    case USBDEVFS_DISCARDURB:
      // Every URB has completed already.
      umockdev_ioctl_client_complete(client, -1, EINVAL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

UmockdevCardServer::UmockdevCardServer() : testbed_(umockdev_testbed_new()) {
  if (!umockdev_in_mock_environment()) throw std::runtime_error("run under umockdev-wrapper");
}

UmockdevCardServer::~UmockdevCardServer() {
  for (auto& d : devices_) {
    // URBs that were submitted but never reaped still hold their references.
    for (UMockdevIoctlData* u : d->done) g_object_unref(u);
    if (d->handler != nullptr) g_object_unref(d->handler);
  }
  g_object_unref(testbed_);
}

// The handler is attached before the device is described, so the node can answer as soon as it
// appears. The handler keeps a bare pointer to the Device, which stays valid because moving the
// unique_ptr into devices_ does not move the object.
void UmockdevCardServer::AddCard(int port, sim::UsbCardKind kind, uint16_t vendor_id,
                                 bool high_speed, sim::UsbSpiTarget* target) {
  auto dev = std::make_unique<Device>();
  dev->port = port;
  dev->kind = kind;
  dev->vendor_id = vendor_id;
  dev->high_speed = high_speed;
  dev->target = target;
  dev->card = std::make_unique<sim::UsbCard>(kind, vendor_id, high_speed, target);
  dev->mutex = &mutex_;

  char address[4];
  // Device numbers start at 1, so port 2 becomes "003" and the node /dev/bus/usb/001/003. The
  // buffer holds three digits and the terminator.
  std::snprintf(address, sizeof(address), "%03d", port + 1);
  const std::string node = std::string("/dev/bus/usb/001/") + address;
  dev->node = node;
  dev->handler = umockdev_ioctl_base_new();
  g_signal_connect(dev->handler, "handle-ioctl", G_CALLBACK(HandleIoctl), dev.get());
  GError* error = nullptr;
  if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), dev->handler, &error)) {
    throw std::runtime_error(error != nullptr ? error->message : "attach_ioctl");
  }

  const auto dd = dev->card->DeviceDescriptor();
  const std::vector<uint8_t> config = dev->card->ConfigDescriptor();
  char ids[32];
  // Appended after "idVendor=" below, so it ends that value and adds the idProduct line. The
  // doubled backslash puts a literal \n into the record, which stands for a newline inside an
  // attribute, while the real newline ends the record's line.
  std::snprintf(ids, sizeof(ids), "%04x\\n\nA: idProduct=%04x", vendor_id, dev->card->product_id());
  const std::string record =
      "P: /devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(port) + "\nN: bus/usb/001/" +
      address +
      "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: BUSNUM=001\nE: DEVNUM=" +
      address + "\nE: DEVNAME=" + node + "\nA: busnum=1\\n\nA: devnum=" + std::to_string(port + 1) +
      "\\n\nA: speed=" + (high_speed ? "480" : "12") +
      "\\n\nA: bConfigurationValue=1\\n\nA: idVendor=" + ids +
      "\\n\nH: descriptors=" + Hex(dd.data(), dd.size()) + Hex(config.data(), config.size()) + "\n";
  if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
    throw std::runtime_error(error != nullptr ? error->message : "add_from_string");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.push_back(std::move(dev));
}

// The caller must hold mutex_. A missing port throws, so the result is never null.
UmockdevCardServer::Device* UmockdevCardServer::Find(int port) {
  for (auto& d : devices_) {
    if (d->port == port) return d.get();
  }
  throw std::runtime_error("no card at port " + std::to_string(port));
}

// The testbed's device entry stays; only the card changes, and most requests then fail with
// ENODEV.
void UmockdevCardServer::Unplug(int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  Find(port)->card->UnplugAfter(0);
}

// The new card starts afresh, but the counts, the claim error and any URBs not yet reaped carry
// over. The lock matters because HandleIoctl uses the old card by reference, and the assignment
// destroys it.
void UmockdevCardServer::Replug(int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  Device* d = Find(port);
  d->card = std::make_unique<sim::UsbCard>(d->kind, d->vendor_id, d->high_speed, d->target);
}

// The function runs under the mutex, which is not recursive: calling another method of this server
// from it would deadlock, and the client's ioctls wait until it returns.
void UmockdevCardServer::WithCard(int port, const std::function<void(sim::UsbCard&)>& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  f(*Find(port)->card);
}

// The errno stays in force for later claims until it is set back to 0.
void UmockdevCardServer::SetClaimError(int port, int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  Find(port)->claim_error = error;
}

std::string UmockdevCardServer::NodePath(int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  gchar* root = umockdev_testbed_get_root_dir(testbed_);
  std::string path = std::string(root) + Find(port)->node;
  g_free(root);
  return path;
}

// Returns a copy taken under the lock, so requests that come later do not change it.
UmockdevCardServer::Counts UmockdevCardServer::counts(int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Find(port)->counts;
}

}  // namespace usbtest
