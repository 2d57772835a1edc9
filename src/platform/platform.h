// The platform a run uses: SDL for a real window, or the headless one driven by an input script.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/desktop_opener.h"
#include "platform/input_state.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/trace.h"
#include "platform/video.h"

namespace qor::platform {

enum class AnswerPolicy { First, Yes, No, Cancel };

struct Shot {
    uint32_t ms = 0;
    std::string path;
};

struct RunOptions {
    bool headless = false;
    std::string inputFile;
    std::optional<uint32_t> untilMs;
    bool untilStop = false;
    std::vector<Shot> shots;
    std::string traceFile;
    std::string audioOut;
    AnswerPolicy answer = AnswerPolicy::First;
    std::string gameDir;
};

class Platform {
  public:
    virtual ~Platform() = default;

    IClock& clock() { return *m_clock; }
    IVideo& video() { return *m_video; }
    IMessageBoxes& boxes() { return *m_boxes; }
    IAudioOutput& audio() { return *m_audio; }
    IDesktopOpener& opener() { return *m_opener; }
    Trace& trace() { return *m_trace; }
    MessageQueue& queue() { return m_queue; }
    InputState& input() { return m_input; }
    const RunOptions& options() const { return m_options; }
    bool headless() const { return m_options.headless; }

    // The script engine reports that the scenario stopped (for --until-stop).
    void ScriptStopped();
    // True once --until or --until-stop says the run is over.
    bool RunOver();

  protected:
    explicit Platform(RunOptions options) : m_options(std::move(options)) {}

    RunOptions m_options;
    std::unique_ptr<IClock> m_clock;
    std::unique_ptr<Trace> m_trace;
    std::unique_ptr<IVideo> m_video;
    std::unique_ptr<IMessageBoxes> m_boxes;
    std::unique_ptr<IAudioOutput> m_audio;
    std::unique_ptr<IDesktopOpener> m_opener;
    MessageQueue m_queue;
    InputState m_input;
    bool m_scriptStopped = false;
};

// Null with a message on stderr when the platform cannot start (no display, bad input file).
std::unique_ptr<Platform> CreateSdlPlatform(const RunOptions& options);
std::unique_ptr<Platform> CreateHeadlessPlatform(const RunOptions& options);

}  // namespace qor::platform
