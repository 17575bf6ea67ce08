// Measures what one USB sample costs in system calls on the libusb backend: run it under
// `strace -c -f umockdev-wrapper usb_sample_probe MODE N` for two values of N and take the
// difference. MODE "program" reads N gyro samples through the program's adapter operations;
// MODE "floor" does N pairs of bare synchronous libusb bulk transfers (the same 13-byte packet
// and 10-byte reply) on its own handle, the least a sample can cost. Not a test: it asserts
// nothing and prints what the driver and the simulated bus counted.
#include <libusb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/program.h"
#include "links/ezusb.h"
#include "links/usb_select.h"
#include "links/usb_spi.h"
#include "platform/clock.h"
#include "platform/linux/libusb_ezusb.h"
#include "platform_linux/umockdev_card_server.h"
#include "sim/bench.h"
#include "sim/usb_bench_target.h"
#include "toolkit/headless.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: usb_sample_probe program|floor N\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int n = std::atoi(argv[2]);

  platform::SystemClock clock;
  sim::BenchConfig config;
  config.bus_timing = false;
  sim::Bench bench(clock, config);
  sim::BenchUsbTarget target(bench);
  target.SetModel("QV7790");
  usbtest::UmockdevCardServer server;
  server.AddCard(1, sim::UsbCardKind::kFifo4, AdapterVendorId(), true, &target);

  if (mode == "floor") {
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return 1;
    libusb_device_handle* h =
        libusb_open_device_with_vid_pid(ctx, AdapterVendorId(), sim::kUsbCardProductFifo4);
    if (h == nullptr || libusb_claim_interface(h, 0) != 0) return 1;
    uint8_t packet[13] = {14, 1, 5, 0x83, 0x10, 0x87, 0x10, 0x8B, 0x10, 0x8F, 0x10, 0x83, 0x10};
    uint8_t reply[10];
    int done = 0;
    for (int i = 0; i < n; ++i) {
      libusb_bulk_transfer(h, 0x01, packet, sizeof(packet), &done, 1000);
      libusb_bulk_transfer(h, 0x81, reply, sizeof(reply), &done, 1000);
    }
    libusb_release_interface(h, 0);
    libusb_close(h);
    libusb_exit(ctx);
  } else {
    tk::HeadlessApp app;
    platform::LibUsbEzUsb driver(AdapterVendorId());
    platform::Services os;
    os.ezusb = &driver;
    Program p(app, os);
    UsbSelectAdapter(p);
    if (!p.state.UsbReady) return 1;
    p.state.UsbSpiChipSelect = 1;
    const int32_t words[] = {0x8310, 0x8710, 0x8B10, 0x8F10, 0x8310};
    int32_t in[5] = {};
    for (int i = 0; i < n; ++i) UsbSpiTransfer(p, words, in);
    const auto& c = driver.counters();
    std::printf("driver: enumerations %lld connects %lld transfers %lld control %lld\n",
                static_cast<long long>(c.enumerations), static_cast<long long>(c.connects),
                static_cast<long long>(c.transfers), static_cast<long long>(c.control_requests));
    if (!app.messages.empty()) std::printf("message: %s\n", app.messages.back().text.c_str());
  }
  const auto bus = server.counts(1);
  std::printf("bus: claims %d control %d bulk %d reaps %d\n", bus.claims, bus.control, bus.bulk,
              bus.reaps);
  return 0;
}
