// Opening the game's archives at start.
#include "resources/resource_state.h"

namespace qor {

void ResourceState::OpenArchives(const std::string& gameDir) {
    const auto openArc = [&](CArc& arc, const char* file) {
        arc.Open(platform::GamePath(gameDir, file), 0);
        return &arc;
    };
    pictures = openArc(grpArc, "GRP.AOS");
    scripts = openArc(scrArc, "SCR.AOS");
    openArc(cvArc, "CV.AOS");
    cvArc.Close();
    voices.store(nullptr);
    music = openArc(bgmArc, "BGM.AOS");
    effects = openArc(seArc, "SE.AOS");
}

}  // namespace qor
