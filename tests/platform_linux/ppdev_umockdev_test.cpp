// The ppdev backend against fake /dev/parportN nodes served by a umockdev testbed. Runs under
// umockdev-wrapper (LD_PRELOAD of libumockdev-preload), which routes open and ioctl of the
// testbed's device nodes to the handler below. /proc is not mocked: the backend's proc root is a
// temporary folder holding the base-addr files.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/ppdev_port.h"

namespace {

namespace fs = std::filesystem;
using platform::PortAccessFailure;
using platform::PortAccessStatus;

// The kernel's side of one /dev/parportN, as ppdev answers it: data and status requests and the
// release fail with EINVAL until the port is claimed. Runs on the testbed's worker thread.
struct FakeParport {
  // HandleIoctl holds this for the whole of a request, so a test that takes it sees a request
  // either fully answered and logged or not begun.
  std::mutex mutex;
  std::vector<std::string> calls;  // "claim", "wdata 3c", "rstatus", "release", "EINVAL ..."
  bool claimed = false;
  int claim_errno = 0;
  bool hold_claim = false;  // another program holds the port: PPCLAIM does not return
  // Owns one reference, taken in HandleIoctl; whoever completes the claim must drop it and set
  // this back to null.
  UMockdevIoctlClient* held = nullptr;
  // When not zero, data and status requests on a claimed port fail with it; claims and releases
  // are not affected.
  int data_errno = 0;
  // Each PPRSTATUS takes one byte from the front; once the queue is empty, default_status is given
  // again and again.
  std::deque<uint8_t> status;
  uint8_t default_status = 0x7F;

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  // Waits until `call` has been answered; a deadline, not a timing: it only bounds a failure.
  bool WaitFor(const std::string& call) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] {
      return std::find(calls.begin(), calls.end(), call) != calls.end();
    });
  }
  // The caller must hold the mutex, since this changes calls without locking; the notify wakes
  // WaitFor to look again.
  void Log(std::string call) {
    calls.push_back(std::move(call));
    changed.notify_all();
  }

  std::condition_variable changed;
};

// Two lower-case digits, high half first: 0x3C gives 3 and 12, so "3c".
std::string Hex2(unsigned v) {
  const char* d = "0123456789abcdef";
  return {d[(v >> 4) & 15], d[v & 15]};
}

// One byte of the client's memory at the pointer the ioctl was given.
UMockdevIoctlData* ByteArg(UMockdevIoctlClient* client) {
  return umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, 1, nullptr);
}

// Checks run in a fixed order: claim, unknown request, unclaimed port, release, injected error,
// then data. Every path returns TRUE to say the request was taken, and every path but the held
// claim completes the client, which is what lets the caller's ioctl return.
gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
  auto* port = static_cast<FakeParport*>(user);
  std::lock_guard<std::mutex> lock(port->mutex);
  const gulong request = umockdev_ioctl_client_get_request(client);
  auto fail = [&](int e, const std::string& what) {
    port->Log(std::string(e == EINVAL ? "EINVAL " : "error ") + what);
    umockdev_ioctl_client_complete(client, -1, e);
  };
  if (request == PPCLAIM) {
    if (port->hold_claim) {
      port->Log("claim held");
      // The client is completed after this handler has returned, so it needs a reference of its
      // own to stay alive until then.
      port->held = static_cast<UMockdevIoctlClient*>(g_object_ref(client));
    } else if (port->claim_errno != 0) {
      fail(port->claim_errno, "claim");
    } else {
      port->Log("claim");
      port->claimed = true;
      umockdev_ioctl_client_complete(client, 0, 0);
    }
    return TRUE;
  }
  // ENOTTY is the usual errno for an ioctl a driver does not know. The log entry carries the
  // request number, so an unexpected call shows up in a test's list.
  const bool known = request == PPRELEASE || request == PPWDATA || request == PPRSTATUS;
  if (!known) {
    fail(ENOTTY, "request " + std::to_string(request));
    return TRUE;
  }
  // Comes before the data_errno check, so a request to an unclaimed port is logged as EINVAL even
  // while another error is set.
  if (!port->claimed) {
    fail(EINVAL, request == PPRELEASE ? "release" : request == PPWDATA ? "wdata" : "rstatus");
    return TRUE;
  }
  // Answered ahead of data_errno, so a port whose data requests fail can still be released.
  if (request == PPRELEASE) {
    port->Log("release");
    port->claimed = false;
    umockdev_ioctl_client_complete(client, 0, 0);
  } else if (port->data_errno != 0) {
    fail(port->data_errno, request == PPWDATA ? "wdata" : "rstatus");
  } else if (request == PPWDATA) {
    UMockdevIoctlData* data = ByteArg(client);
    port->Log("wdata " + Hex2(data->data[0]));
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(data);
  } else {
    UMockdevIoctlData* data = ByteArg(client);
    uint8_t v = port->default_status;
    if (!port->status.empty()) {
      v = port->status.front();
      port->status.pop_front();
    }
    // The byte has to be in place before the completion, because the client reads it as soon as
    // its ioctl returns.
    data->data[0] = v;
    port->Log("rstatus");
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(data);
  }
  return TRUE;
}

// Sets up two working ports, 0x378 and 0x278, and a third, 0x3BC, that exists only in the proc
// folder. Each test makes its own PpdevPortAccess from Options() and then compares the calls the
// fakes logged.
class Ppdev : public testing::Test {
 protected:
  void SetUp() override {
    testbed_ = umockdev_testbed_new();
    // Without the preload library, opening /dev/parport0 would reach the machine's real node, so
    // the test stops before it adds a port.
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run under umockdev-wrapper";
    char pattern[] = "/tmp/ze-proc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    proc_ = pattern;
    fs::create_directories(proc_ / "sys/dev/parport/default");
    AddPort("parport0", "888\t1912", &port0_);
    AddPort("parport2", "632\t1656", &port2_);
    // Known to the parport layer but without a device node: ppdev not loaded for it.
    AddProcEntry("parport97", "956\t0");
  }
  // A claim still held is ended with EINTR first, so that a thread blocked in it can return; only
  // then are the handlers and the testbed let go.
  void TearDown() override {
    for (FakeParport* port : {&port0_, &port2_}) {
      std::lock_guard<std::mutex> lock(port->mutex);
      if (port->held != nullptr) {
        umockdev_ioctl_client_complete(port->held, -1, EINTR);
        g_object_unref(port->held);
        port->held = nullptr;
      }
    }
    for (UMockdevIoctlBase* h : handlers_) g_object_unref(h);
    if (testbed_ != nullptr) g_object_unref(testbed_);
    fs::remove_all(proc_);
  }

  void AddProcEntry(const std::string& name, const std::string& base_addr) {
    fs::create_directories(proc_ / "sys/dev/parport" / name);
    std::ofstream(proc_ / "sys/dev/parport" / name / "base-addr") << base_addr << "\n";
  }

  // Makes one port visible in both places the backend looks: the proc folder, which gives the
  // address, and the testbed, which gives the node. The fake is passed to the handler as a bare
  // pointer, so it must outlive the handler; here both belong to the fixture.
  void AddPort(const std::string& name, const std::string& base_addr, FakeParport* fake) {
    AddProcEntry(name, base_addr);
    // In umockdev's format P is the sysfs path, N the device node with its content in hex, and
    // each E one udev property.
    const std::string record = "P: /devices/platform/parport_pc/ppdev/" + name + "\nN: " + name +
                               "=00\nE: DEVNAME=/dev/" + name + "\nE: SUBSYSTEM=ppdev\n";
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, record.c_str(), &error))
        << (error ? error->message : "");
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(HandleIoctl), fake);
    ASSERT_TRUE(umockdev_testbed_attach_ioctl(testbed_, ("/dev/" + name).c_str(), handler, &error))
        << (error ? error->message : "");
    // Keeps the reference from umockdev_ioctl_base_new until TearDown drops it.
    handlers_.push_back(handler);
  }

  // The place on disk, below the testbed's temporary root, of what the backend opens as /dev/name.
  // The root string is a copy that the caller must free.
  fs::path Node(const std::string& name) {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    fs::path path = fs::path(root) / "dev" / name;
    g_free(root);
    return path;
  }

  // The device folder and the idle byte keep their defaults; a test that needs another value
  // changes the returned copy.
  platform::PpdevPortAccess::Options Options() {
    platform::PpdevPortAccess::Options o;
    o.proc_root = proc_.string();
    o.claim_timeout_ms = 300;
    return o;
  }

  UMockdevTestbed* testbed_ = nullptr;
  std::vector<UMockdevIoctlBase*> handlers_;
  fs::path proc_;
  FakeParport port0_;
  FakeParport port2_;
};

TEST_F(Ppdev, ClaimsThenWritesDataReadsRawStatusAndReleases) {
  // The two status bytes are served in order, so the reads below must give 0x7F first and 0x87
  // second.
  port0_.status = {0x7F, 0x87};
  {
    platform::PpdevPortAccess access(Options());
    PortAccessStatus status;
    platform::PortIo* port = access.Acquire(0x378, status);
    ASSERT_NE(port, nullptr) << status.error;
    EXPECT_EQ(status.failure, PortAccessFailure::kNone);
    EXPECT_EQ(status.device, "/dev/parport0");
    // The data register is at the base address and the status register at base + 1, hence 0x378
    // and 0x379.
    port->Out(0x378, 0x3C);
    EXPECT_EQ(port->Inp(0x379), 0x7F);
    port->Out(0x378, 0x00);
    EXPECT_EQ(port->Inp(0x379), 0x87);
  }
  // The inner scope has ended by now, so the destructor's release is already in the log.
  EXPECT_EQ(port0_.Calls(), (std::vector<std::string>{"claim", "wdata 3c", "rstatus", "wdata 00",
                                                      "rstatus", "release"}));
  EXPECT_TRUE(port2_.Calls().empty());
}

// The data register is write-only here and the status register read-only. Two writes and two reads
// break that or lie outside the port, which makes the refused count 4; refused reads give 0xFF,
// and the log holds nothing beyond the claim.
TEST_F(Ppdev, OtherRegistersAreRefusedWithoutAnyRequest) {
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  ASSERT_NE(access.Acquire(0x378, status), nullptr);
  platform::PortIo* port = access.port();
  port->Out(0x37A, 0x04);  // control register
  port->Out(0x379, 0x00);  // status is not written
  EXPECT_EQ(port->Inp(0x378), 0xFF);
  EXPECT_EQ(port->Inp(0x80), 0xFF);
  EXPECT_EQ(access.port()->refused(), 4);
  EXPECT_EQ(port0_.Calls(), std::vector<std::string>{"claim"});
}

// The test writes nothing itself, so the "wdata 3c" between claim and release can come only from
// the idle byte.
TEST_F(Ppdev, IdleByteGoesOutBeforeTheRelease) {
  platform::PpdevPortAccess::Options o = Options();
  o.idle_byte = 0x3C;
  {
    platform::PpdevPortAccess access(o);
    PortAccessStatus status;
    ASSERT_NE(access.Acquire(0x378, status), nullptr);
  }
  EXPECT_EQ(port0_.Calls(), (std::vector<std::string>{"claim", "wdata 3c", "release"}));
}

TEST_F(Ppdev, SamePortIsKeptAnotherIsClaimedAfterReleasingTheFirst) {
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  platform::PortIo* first = access.Acquire(0x378, status);
  ASSERT_NE(first, nullptr);
  // Asking again for the address already held returns the same object, and the log check that
  // follows shows no second claim.
  EXPECT_EQ(access.Acquire(0x378, status), first);
  EXPECT_EQ(port0_.Calls(), std::vector<std::string>{"claim"});
  platform::PortIo* second = access.Acquire(0x278, status);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(status.device, "/dev/parport2");
  second->Out(0x278, 0x01);
  EXPECT_EQ(port0_.Calls(), (std::vector<std::string>{"claim", "release"}));
  EXPECT_EQ(port2_.Calls(), (std::vector<std::string>{"claim", "wdata 01"}));
}

// 0x3BD is one above the third port's base, so a near miss must not match. The list follows the
// port numbers 0, 2 and 97, not the addresses, and includes the port that has no node.
TEST_F(Ppdev, NoPortAtThatAddressListsThePortsThatExist) {
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  EXPECT_EQ(access.Acquire(0x3BD, status), nullptr);
  EXPECT_EQ(status.failure, PortAccessFailure::kNoPort);
  EXPECT_EQ(status.ports, (std::vector<uint16_t>{0x378, 0x278, 0x3BC}));
  EXPECT_EQ(status.device, "");
  EXPECT_TRUE(port0_.Calls().empty());
}

// parport97 has base 956, which is 0x3BC, so the lookup succeeds and it is the open that fails,
// with ENOENT. That is why the device name is filled in here but empty when no address matches.
TEST_F(Ppdev, PortWithoutDeviceNodeCountsAsNoPort) {
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  EXPECT_EQ(access.Acquire(0x3BC, status), nullptr);
  EXPECT_EQ(status.failure, PortAccessFailure::kNoPort);
  EXPECT_EQ(status.error, ENOENT);
  EXPECT_EQ(status.device, "/dev/parport97");
}

// Drops the capabilities that let root open a file whatever its mode, for this thread only.
void DropFileCapabilities() {
  // Version 3 of the header splits the capability sets into two 32-bit halves, hence the array of
  // two. Both capabilities dropped here have numbers below 32 and so sit in data[0]. The pid 0
  // means the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  syscall(SYS_capset, &header, data);
}

TEST_F(Ppdev, PermissionDeniedOnOpen) {
  ASSERT_EQ(chmod(Node("parport0").c_str(), 0), 0);
  PortAccessStatus status;
  platform::PortIo* port = nullptr;
  // The attempt runs in a thread of its own because dropped capabilities would otherwise stay
  // dropped for the teardown and the later tests. The access object dies with the thread, so the
  // port pointer may only be compared with null afterwards.
  std::thread user([&] {
    DropFileCapabilities();
    platform::PpdevPortAccess access(Options());
    port = access.Acquire(0x378, status);
  });
  user.join();
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(status.failure, PortAccessFailure::kPermission);
  EXPECT_EQ(status.error, EACCES);
  EXPECT_EQ(status.device, "/dev/parport0");
  EXPECT_TRUE(port0_.Calls().empty());
}

TEST_F(Ppdev, BusyClaim) {
  port0_.claim_errno = EBUSY;
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  EXPECT_EQ(access.Acquire(0x378, status), nullptr);
  EXPECT_EQ(status.failure, PortAccessFailure::kBusy);
  EXPECT_EQ(status.error, EBUSY);
  EXPECT_EQ(access.port(), nullptr);
  // The next attempt opens and claims afresh.
  port0_.claim_errno = 0;
  EXPECT_NE(access.Acquire(0x378, status), nullptr);
  // EBUSY is logged with the prefix "error", since "EINVAL" is kept for that one errno. No release
  // stands between the two entries: a claim that failed has nothing to give back.
  EXPECT_EQ(port0_.Calls(), (std::vector<std::string>{"error claim", "claim"}));
}

TEST_F(Ppdev, ClaimThatDoesNotReturnIsGivenUpAsBusyAndReleasedWhenItComes) {
  port0_.hold_claim = true;
  platform::PpdevPortAccess::Options o = Options();
  o.claim_timeout_ms = 50;
  platform::PpdevPortAccess access(o);
  PortAccessStatus status;
  EXPECT_EQ(access.Acquire(0x378, status), nullptr);
  EXPECT_EQ(status.failure, PortAccessFailure::kBusy);
  EXPECT_EQ(status.error, ETIMEDOUT);
  EXPECT_EQ(access.port(), nullptr);
  // The other program lets go: the late claim succeeds and is given straight back.
  {
    std::lock_guard<std::mutex> lock(port0_.mutex);
    // Has to be set before the completion: the backend answers a late claim with a release, and
    // the fake would refuse that with EINVAL on an unclaimed port. The lock keeps HandleIoctl out
    // until all of this is done.
    port0_.claimed = true;
    umockdev_ioctl_client_complete(port0_.held, 0, 0);
    g_object_unref(port0_.held);
    // Stops TearDown from completing the same client a second time.
    port0_.held = nullptr;
  }
  // Acquire returned long before this release, which is sent from elsewhere in its own time, so
  // the test has to wait for it.
  EXPECT_TRUE(port0_.WaitFor("release"));
  EXPECT_EQ(port0_.Calls(), (std::vector<std::string>{"claim held", "release"}));
}

TEST_F(Ppdev, FailedRequestsAreKeptAndStatusReadsHigh) {
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  ASSERT_NE(access.Acquire(0x378, status), nullptr);
  {
    std::lock_guard<std::mutex> lock(port0_.mutex);
    port0_.data_errno = EIO;  // the port went away
  }
  access.port()->Out(0x378, 0x01);
  // Inp has no way to report a failure in its result, so a failed read gives 0xFF and the errno is
  // kept for error().
  EXPECT_EQ(access.port()->Inp(0x379), 0xFF);
  EXPECT_EQ(access.port()->error(), EIO);
}

TEST_F(Ppdev, NothingIsEverSentToAnUnclaimedPort) {
  // The fake answers EINVAL to data requests before the claim, as ppdev does; across a whole
  // session, a release and a second claim none may appear.
  platform::PpdevPortAccess access(Options());
  PortAccessStatus status;
  for (int round = 0; round < 2; ++round) {
    platform::PortIo* port = access.Acquire(0x378, status);
    ASSERT_NE(port, nullptr);
    port->Out(0x378, 0x55);
    port->Inp(0x379);
    access.Release();
  }
  // rfind with position 0 can match only at the start of the text, so npos means the entry does
  // not begin with EINVAL.
  for (const std::string& call : port0_.Calls())
    EXPECT_EQ(call.rfind("EINVAL", 0), std::string::npos) << call;
  // Two rounds of claim, write, read and release make 8 entries; the count also catches a request
  // that was silently dropped.
  EXPECT_EQ(port0_.Calls().size(), 8u);
}

}  // namespace
