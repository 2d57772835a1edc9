// The control values the frame loop and the scenario share: which step the frame update runs to
// advance the scenario, whether it runs this frame, and what the scenario waits for.
#pragma once

#include <cstdint>

#include "script/states.h"

namespace qor {

// What the frame update runs to advance the scenario: the scenario start step after start-up and
// after a return to the title (it installs the interpreter step), else the interpreter step.
enum class FrameStep { ScenarioStart, Interpreter };

struct FrameControl {
    FrameStep frameStep = FrameStep::ScenarioStart;
    int stepFlag = 0;           // 0: this frame runs no step, render or present
    int stepRepeatRequest = 0;  // set by a step that wants another step in the same frame
    int stepStopRequest = 0;    // set by window commands and a return to the title
    int stepRunning = 0;        // the step-running marker
    int frameStatements = 0;    // this frame's statements, against its budget; zeroed each frame
    uint32_t waitState = kWaitNone;
    int statementKind = 0;
    uint32_t lastSceneRender = 0;
    int textAdvanceMode = kAdvanceNormal;
};

// The scene's flags that the statement dispatcher sets by command name and the scene and the
// effects read: a scene change waits for its transition; the screen is faded out.
struct SceneFlags {
    int scenePending = 0;
    int faded = 0;
};

}  // namespace qor
