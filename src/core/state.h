#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Program-wide state: one record for the life of the process. Field names are the system's own
// and are used directly by every module. Before Main runs every field is zero, false or empty;
// Main gives the start values.

struct ChannelInfo {
  float scale = 0.0f;  // units per code
  int32_t offset = 0;  // code that converts to zero
  std::string units;   // engineering unit, used by the data log
  std::string name;    // channel name, used by the data log
};

struct UsbAdapterInfo {
  std::string DeviceName;  // "Ezusb-N" when the slot holds an identified card, else empty
  bool Present = false;
  std::string BoardKind;  // "FIFO4" or "MCP"
  std::string Descriptor1;
  std::string Descriptor2;
  float FirmwareRev = 0.0f;
  std::string BusSpeed;  // "2" or "1.1"
};

inline constexpr int32_t kBufLast = 65540;  // last index of CodeBuf and ValueBuf
inline constexpr int kChannelCount = 9;
inline constexpr int kUsbSlots = 4;
inline constexpr int kUsbWords = 17;  // UsbSpiOut/UsbSpiIn, index 0..16, 0 unused

// The link to the board. The settings file keeps it as its number (Interface = 0, 1 or 2); a
// number the file holds beyond these is kept as it is, and counts as neither link.
enum class Link : int16_t { kNone = 0, kParallel = 1, kUsb = 2 };

struct ProgramState {
  // Selection and link.
  std::string DeviceModel;
  Link LinkKind = Link::kNone;
  int16_t PortAddress = 0;
  std::string OsName;
  bool PortAccessPrepared = false;

  // Runs.
  int32_t PlotSamples = 0;
  bool StopRequest = false;
  // A sweep, log run, self-test run or console loop is going (devices/runs.h ActiveRun): the
  // commands that start another are refused until it ends.
  bool RunActive = false;
  int16_t InputSelect = 0;
  std::array<ChannelInfo, kChannelCount> ChannelTable{};
  std::string ChannelTitle;
  bool ContinuousMode = false;
  float ReadDelayMs = 0.0f;
  int32_t SampleIndex = 0;
  int32_t SampleCount = 0;
  std::vector<int32_t> CodeBuf = std::vector<int32_t>(kBufLast + 1, 0);  // sample k at k (1-based)
  std::vector<float> ValueBuf = std::vector<float>(kBufLast + 1, 0.0f);  // sample k at k - 1
  float SamplePeriodS = 0.0f;
  float SampleRateHz = 0.0f;

  // Chip controls.
  int16_t SelfTestPosBits = 0;  // 0 or 16
  int16_t SelfTestNegBits = 0;  // 0, 32 (parallel) or 8 (USB)
  int16_t PowerDownBits = 0;    // 0 or 4
  float Temperature = 0.0f;
  int16_t AddrBit0 = 0;  // 4 when bit 0 of the input code is 1
  int16_t AddrBit1 = 0;  // 4 when bit 1 of the input code is 1

  // Busy-wait calibration.
  bool DelayCalibrated = false;
  int32_t DelayLoops = 0;   // inner-loop passes per 10 microseconds
  float MinDelayMs = 0.0f;  // duration of the shortest (40-pass) wait

  // Data logging.
  std::array<bool, 5> LogInputEnabled{};
  int16_t LogInputCount = 0;
  std::array<int16_t, 5> LogInputList{};  // used from index 1
  bool LogTemperature = false;
  bool PlotWhileLogging = false;
  std::string LogFilePath;

  // Statistics of the last run.
  float StatAverage = 0.0f;
  float StatMinimum = 0.0f;
  float StatMaximum = 0.0f;
  float StatSumSquares = 0.0f;
  float StatAcRms = 0.0f;

  // Time plot.
  int32_t PlotRange = 0;
  float PlotXStep = 0.0f;
  float PlotX = 0.0f;
  int32_t PlotCount = 0;
  int32_t PrevPlotY = 0;
  float PlotValue = 0.0f;
  int32_t YScaleDivisor = 0;
  int32_t PlotMidscale = 0;
  int32_t YLabelStep = 0;
  int32_t YMin = 0;
  int32_t YMax = 0;
  float YPixPerCode = 0.0f;
  int32_t YLabelDecimals = 0;

  // Spectrum.
  bool FftOn = false;
  int32_t FftBits = 0;
  std::vector<double> FftBuffer;  // index 0..N
  std::vector<double> FftReal;
  std::vector<double> FftImag;
  float FftPeak = 0.0f;
  int32_t FftPeakBin = 0;
  float FftBinHz = 0.0f;
  float FftPeakHz = 0.0f;
  float FftPeakUnits = 0.0f;
  float FftYScale = 0.0f;
  float FftXBins = 0.0f;
  float FftXStep = 0.0f;
  float FftYPixPerUnit = 0.0f;
  float FftX = 0.0f;
  int32_t FftPrevY = 0;

  // Plot window layout.
  int32_t LastDataWidth = 0;
  int32_t LastDataHeight = 0;
  int32_t LastFftWidth = 0;
  int32_t LastFftHeight = 0;

  // Self-test run: phase averages A1..A4 at 1..4.
  std::array<float, 5> TestAverage{};

  // USB adapter.
  std::array<UsbAdapterInfo, kUsbSlots> UsbAdapterTable{};
  int16_t UsbAdapterCount = 0;
  int16_t UsbAdapterIndex = 0;
  UsbAdapterInfo CurrentUsbAdapter;
  bool UsbReady = false;
  std::array<int32_t, kUsbWords> UsbSpiOut{};
  std::array<int32_t, kUsbWords> UsbSpiIn{};
  uint8_t UsbSpiChipSelect = 0;
  uint8_t UsbSpiWordCount = 0;
  uint8_t UsbStaticBits = 0;
  uint8_t UsbWordDelay = 0;
  bool UsbDataPolarity = false;  // true: "Pos" (command 13), false: "Neg" (command 14)

  // Sample reads of the current run, watched for a board that does not answer: a data line held
  // at one level reads the same code every time (devices/silent_board.h).
  struct SilenceWatch {
    int32_t reads = 0;
    bool all_low = true;    // every read gave the code of a line held low
    bool all_high = true;   // every read gave the code of a line held high
    bool reported = false;  // the notice has been shown in this run or continuous loop
    // The words an answering board always fills besides the sample (the temperature, the other
    // inputs of one transfer): how many reads of them, and whether every one read a silent line.
    int32_t other_reads = 0;
    bool other_all_silent = true;
    bool last_other_silent = true;  // the latest such read, carried into the next run's watch
  };
  SilenceWatch Silence;
};
