#include "core/startup.h"

#include "core/models.h"

void SetStartValues(ProgramState& s) {
  s.StopRequest = true;
  s.PlotWhileLogging = true;
  s.ReadDelayMs = 0.0f;
  s.SelfTestNegBits = 0;
  s.SelfTestPosBits = 0;
  s.PlotSamples = 2048;
  s.YScaleDivisor = 1;
  s.PlotMidscale = 2048;
  s.YMax = 4096;
  s.YMin = 0;
  s.YLabelDecimals = 2;

  // Inputs 0 to 7 only: entry 8 keeps scale 0 until a device pick fills it.
  for (int i = 0; i < 8; ++i) {
    s.ChannelTable[i].scale = 1.0f;
    s.ChannelTable[i].offset = 0;
  }

  for (int i = 0; i < 4; ++i) s.LogInputEnabled[i] = false;
  s.LogTemperature = false;
  s.LogInputCount = 1;
  s.LogInputEnabled[0] = true;
  s.LogInputList[1] = 0;

  s.LinkKind = Link::kNone;
  s.DeviceModel = "None";
  s.ChannelTitle = "None";
  s.FftOn = false;
  s.ContinuousMode = false;

  s.FftBits = 12;
  s.LastDataWidth = 0;
  s.LastDataHeight = 0;
  s.LastFftWidth = 0;
  s.LastFftHeight = 0;
}

bool CommandLineSelects(const Model& model) { return model.kind != ModelKind::kQv7720; }

void ApplyCommandLine(ProgramState& s, const std::string& argument_text) {
  const Model* m = FindModel(argument_text);
  if (m != nullptr && CommandLineSelects(*m)) s.DeviceModel = m->name;
}

void SettlePlotSamples(ProgramState& s) {
  // Sample k of a run is stored at CodeBuf[k + 1], so a run holds at most kBufLast samples.
  if (s.PlotSamples < 1 || s.PlotSamples > kBufLast) s.PlotSamples = 2048;
  s.PlotRange = s.PlotSamples;
}
