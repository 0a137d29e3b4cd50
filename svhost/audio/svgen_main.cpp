// svgen: writes test and demo signals as WAV files.
//   svgen music OUT.wav --seconds 8
//   svgen tone OUT.wav --freq 440 --seconds 2 --rate 48000 --channels 1
//   svgen noise OUT.wav --seed 7 --format float
//   svgen sweep OUT.wav --from 20 --to 20000 --seconds 10
//   svgen clicks OUT.wav --interval 0.5
//   svgen silence OUT.wav --seconds 1
#include <CLI/CLI.hpp>

#include <iostream>
#include <list>

#include "audio/audio_error.h"
#include "audio/signal_request.h"
#include "output/temporary_files.h"

namespace {

using svhost::synth::SampleType;
using svhost::synth::SignalRequest;

// One subcommand's options, bound to its own request so that each kind
// keeps its own defaults.
struct Signal {
  // Starts from DefaultRequest for the kind, so any option left off the command line keeps that
  // kind's default. CLI11 writes parsed values straight into these fields.
  SignalRequest request;
  // The --format text. CLI11 limits it to pcm16 or float, and main maps it to a SampleType after
  // parsing.
  std::string format = "pcm16";
  // The subcommand, owned by the CLI::App; main asks it whether it was the one parsed.
  CLI::App* command = nullptr;
};

// The signals must live in a std::list: each option holds references into its Signal's fields. A
// list never moves its elements when more are added, while a vector could, and that would leave
// those references dangling.
Signal& AddSignal(CLI::App& app, std::list<Signal>& signals, const std::string& kind, const std::string& description) {
  Signal& signal = signals.emplace_back(Signal{svhost::synth::DefaultRequest(kind)});
  SignalRequest& r = signal.request;
  CLI::App* sub = signal.command = app.add_subcommand(kind, description);
  sub->add_option("OUT", r.out, "WAV file to write")->required();
  sub->add_option("--seconds", r.seconds, "length in seconds")->capture_default_str();
  sub->add_option("--rate", r.format.rate, "sample rate in Hz")->capture_default_str();
  sub->add_option("--channels", r.format.channels, "channel count")->capture_default_str();
  sub->add_option("--format", signal.format, "sample format")
      ->check(CLI::IsMember({"pcm16", "float"}))
      ->capture_default_str();
  // Silence gets no --amplitude option. Its request keeps the default level, which
  // CheckSignalRequest still tests, but SilenceGenerator never uses it.
  if (kind != "silence") sub->add_option("--amplitude", r.amplitude, "peak level, 0 to 1")->capture_default_str();
  return signal;
}

} // namespace

int main(int argc, char** argv) {
  svhost::RemoveTemporariesOnSignal();
  std::list<Signal> signals;
  CLI::App app{"svgen: writes test and demo signals as WAV files"};
  // Exactly one signal kind must be named; CLI11 treats none, or more than one, as a usage error.
  app.require_subcommand(1);
  Signal& tone = AddSignal(app, signals, "tone", "a sine tone");
  tone.command->add_option("--freq", tone.request.frequency, "frequency in Hz")->capture_default_str();
  Signal& noise = AddSignal(app, signals, "noise", "white noise, the same for the same seed");
  noise.command->add_option("--seed", noise.request.seed, "noise seed")->capture_default_str();
  Signal& clicks = AddSignal(app, signals, "clicks", "one-sample clicks at a fixed interval");
  clicks.command->add_option("--interval", clicks.request.interval, "seconds between clicks")->capture_default_str();
  AddSignal(app, signals, "silence", "digital silence");
  Signal& sweep = AddSignal(app, signals, "sweep", "a sine sweeping up over the whole length");
  sweep.command->add_option("--from", sweep.request.from_hz, "start frequency in Hz")->capture_default_str();
  sweep.command->add_option("--to", sweep.request.to_hz, "end frequency in Hz")->capture_default_str();
  Signal& music = AddSignal(app, signals, "music", "a kick, snare, hi-hat and bass loop");
  music.command->add_option("--bpm", music.request.bpm, "tempo in beats per minute")->capture_default_str();
  // On a parse error or on --help, this macro returns from main with CLI11's exit code before any
  // file is written.
  CLI11_PARSE(app, argc, argv);

  // Only the subcommand that was parsed passes the test below, so at most one file is written.
  for (Signal& signal : signals) {
    if (!signal.command->parsed()) continue;
    SignalRequest& request = signal.request;
    request.type = signal.format == "float" ? SampleType::kFloat : SampleType::kPcm16;
    // A bad value exits with 2, naming the kind and the problem; a failed write exits with 1.
    if (const std::string problem = CheckSignalRequest(request); !problem.empty()) {
      std::cerr << "svgen " << request.kind << ": " << problem << "\nRun with --help for more information.\n";
      return 2;
    }
    try {
      WriteSignal(request);
    } catch (const svhost::AudioError& e) {
      std::cerr << "svgen: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}
