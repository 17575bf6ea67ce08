// The seam between a run and what it feeds: the sinks the program lists are told each sample at
// the loop's fixed points and the run's end, and the analyses table decides what a run shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_sink.h"
#include "devices/device_fixture.h"
#include "devices/run_analyses.h"
#include "devices/run_views.h"
#include "devices/runs.h"
#include "devices/self_test_run.h"

namespace {

using devtest::DeviceBench;

// Writes down every call with the run's count and the yields so far when it came.
class Recorder final : public RunSink {
 public:
  explicit Recorder(DeviceBench& b) : b_(b) {}

  struct Event {
    std::string what;
    int32_t index;
    int32_t count;
    int64_t yields;
  };

  void OnStart(Program& /*p*/, const RunPlan& plan) override {
    plan_plot = plan.plot;
    Note("start", -1);
  }
  RunResult OnTaken(Program& p, const RunSample& sample) override {
    Note("taken", sample.index);
    if (stop_at >= 0 && sample.index == stop_at) {
      p.state.StopRequest = true;
      return RunResult::kStopped;
    }
    return RunResult::kTaken;
  }
  void OnSample(Program& /*p*/, const RunSample& sample) override {
    Note("sample", sample.index);
    if (sample.code != b_.p.state.CodeBuf[static_cast<size_t>(sample.index) + 1] &&
        plan_plot != TracePlot::kFirstOfRange) {
      ++codes_not_kept;
    }
  }
  void OnSamplesEnd(Program& p, RunResult end) override {
    Note("samples end", -1);
    samples_end = end;
    period_at_end = p.state.SamplePeriodS;
  }
  void OnEnd(Program& /*p*/, RunResult end) override {
    Note("end", -1);
    this->end = end;
  }

  std::vector<Event> events;
  int32_t stop_at = -1;
  int codes_not_kept = 0;
  TracePlot plan_plot = TracePlot::kNone;
  RunResult samples_end = RunResult::kTaken;
  RunResult end = RunResult::kTaken;
  float period_at_end = 0.0f;
  int64_t yields = 0;  // counted by the app's yield hook

 private:
  void Note(const char* what, int32_t index) {
    events.push_back({what, index, b_.p.state.SampleCount, yields});
  }

  DeviceBench& b_;
};

class RunSinks : public testing::Test {
 protected:
  RunSinks() : recorder_(b_) {
    b_.UseParallel();
    b_.Choose("QV2450");
    b_.p.state.PlotSamples = 16;
    b_.p.state.ReadDelayMs = 0;
    b_.p.run_sinks = RunViews();
    b_.p.run_sinks.push_back(&recorder_);
    b_.app.on_yield = [this] { ++recorder_.yields; };
  }
  ~RunSinks() override { b_.p.run_sinks.clear(); }

  // The events of one kind, in order.
  std::vector<Recorder::Event> Of(const std::string& what) const {
    std::vector<Recorder::Event> out;
    for (const Recorder::Event& e : recorder_.events) {
      if (e.what == what) out.push_back(e);
    }
    return out;
  }

  DeviceBench b_;
  Recorder recorder_;
};

TEST_F(RunSinks, ASweepTellsEachSampleBeforeAndAfterItIsCounted) {
  ASSERT_TRUE(Sweep(b_.p));
  const std::vector<Recorder::Event>& e = recorder_.events;
  ASSERT_EQ(e.size(), 1u + 2u * 16u + 2u);
  EXPECT_EQ(e.front().what, "start");
  EXPECT_EQ(e.front().count, 0);
  for (int32_t i = 0; i < 16; ++i) {
    const Recorder::Event& taken = e[1 + 2 * static_cast<size_t>(i)];
    const Recorder::Event& shown = e[2 + 2 * static_cast<size_t>(i)];
    EXPECT_EQ(taken.what, "taken");
    EXPECT_EQ(taken.index, i);
    EXPECT_EQ(taken.count, i) << "not counted yet";
    EXPECT_EQ(shown.what, "sample");
    EXPECT_EQ(shown.index, i);
    EXPECT_EQ(shown.count, i + 1) << "counted";
    // The loop's yield, then the time plot's two (listed before the recorder) while it has room.
    EXPECT_EQ(shown.yields - taken.yields, 3) << i;
  }
  EXPECT_EQ(recorder_.codes_not_kept, 0) << "each sample's code is in CodeBuf when it is told";
  EXPECT_EQ(recorder_.plan_plot, TracePlot::kWhileRoom);
  EXPECT_EQ(e[e.size() - 2].what, "samples end");
  EXPECT_EQ(recorder_.samples_end, RunResult::kCompleted);
  EXPECT_GT(recorder_.period_at_end, 0.0f) << "the run is timed before its sinks are told";
  EXPECT_EQ(e.back().what, "end");
  EXPECT_EQ(recorder_.end, RunResult::kCompleted);
  EXPECT_EQ(b_.p.state.PlotCount, 16) << "the listed views still draw";
  EXPECT_NE(b_.data().lblTsample.caption(), "0");
}

TEST_F(RunSinks, ASinkThatCannotTakeASampleStopsTheRunBeforeItIsCounted) {
  recorder_.stop_at = 5;
  EXPECT_FALSE(Sweep(b_.p));
  EXPECT_EQ(b_.p.state.SampleCount, 5);
  EXPECT_EQ(Of("taken").size(), 6u);
  EXPECT_EQ(Of("sample").size(), 5u);
  EXPECT_EQ(recorder_.samples_end, RunResult::kStopped);
  EXPECT_EQ(recorder_.end, RunResult::kStopped);
}

// The self-test run feeds the same views, drawing before the count; it is no Plot Data or Log
// Data run and is not reported at its end.
TEST_F(RunSinks, TheSelfTestDrawsBeforeTheCountAndIsNotReportedAtItsEnd) {
  b_.app.on_message = [](const tk::HeadlessApp::Message&) {};
  b_.p.state.PlotRange = 16;  // the time plot set up for the run's length
  SelfTestRun(b_.p);
  EXPECT_EQ(recorder_.plan_plot, TracePlot::kFirstOfRange);
  EXPECT_EQ(Of("taken").size(), 16u);
  EXPECT_EQ(Of("sample").size(), 16u);
  EXPECT_EQ(Of("samples end").size(), 1u);
  EXPECT_TRUE(Of("end").empty());
  EXPECT_EQ(b_.p.state.PlotCount, 15) << "the first PlotRange - 1 samples";
}

// Without a list of its own the program feeds the window's views.
TEST(RunViewsList, TheWindowsViewsWhenTheProgramListsNone) {
  DeviceBench b;
  b.p.run_sinks.clear();
  const std::vector<RunSink*>& listed = ListedRunSinks(b.p);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed, RunViews(true));
  EXPECT_NE(RunViews(false).front(), RunViews(true).front()) << "a plot without the live panel";
  EXPECT_EQ(RunViews(false)[1], RunViews(true)[1]);
}

struct AnalysisCase {
  bool fft_on;
  bool completed;
  bool spectrum;
};

class Analyses : public testing::TestWithParam<AnalysisCase> {};

TEST_P(Analyses, TheSpectrumRowOnlyForACompletedRunWithFftOn) {
  const AnalysisCase& c = GetParam();
  DeviceBench b;
  b.UseParallel();
  b.Choose("QV7730");
  b.p.state.PlotSamples = 256;
  ASSERT_TRUE(Sweep(b.p));
  b.p.state.FftOn = c.fft_on;
  b.p.state.FftPeakBin = -1;
  ASSERT_TRUE(ShowRunAnalyses(b.p, c.completed));
  EXPECT_EQ(b.p.state.FftPeakBin != -1, c.spectrum);
  ASSERT_EQ(RunAnalyses().size(), 1u);
  EXPECT_EQ(std::string(RunAnalyses()[0].name), "spectrum");
}

INSTANTIATE_TEST_SUITE_P(Rows, Analyses,
                         testing::Values(AnalysisCase{true, true, true},
                                         AnalysisCase{true, false, false},
                                         AnalysisCase{false, true, false}),
                         [](const auto& info) {
                           return std::string(info.param.fft_on ? "FftOn" : "FftOff") +
                                  (info.param.completed ? "Completed" : "Stopped");
                         });

}  // namespace
