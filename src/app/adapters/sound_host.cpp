// The sound channels' host over the engine. "bgm" and "cv" are the script's own variables, so
// that scripts read them and saved games keep them.
#include "app/adapters/sound_host.h"

#include "app/engine.h"

namespace qor::adapters {

namespace {

// Appends the variable when the list has none of that name, so a setter works before a script has
// ever assigned it. The setters use the reference at once and do not keep it.
NamedValue& Variable(NamedValueList& vars, std::string_view name) {
    if (NamedValue* v = vars.Find(name)) return *v;
    return vars.Append(name);
}

}  // namespace

int SoundHost::TextSpeed() {
    return m_e.text.State().speedLevel;
}
bool SoundHost::SkipReadOnly() {
    return m_e.settings.skipReadOnly != 0;
}
bool SoundHost::CurrentLineIsNew() {
    return m_e.script.LineIsNew();
}
void SoundHost::MarkCurrentLineRead() {
    m_e.script.MarkRead();
}

bool SoundHost::AnyTalkingSprite() {
    return m_e.scene.AnyTalkingSprite();
}
void SoundHost::StartTalking(std::string_view spritePrefix) {
    m_e.scene.StartTalking(spritePrefix);
}
void SoundHost::StopTalking() {
    m_e.scene.StopTalking();
}

// A variable with a tag other than integer or string is reported as Missing, the same as one that
// does not exist.
ISoundHost::VarKind SoundHost::BgmKind() {
    const NamedValue* v = m_e.script.Variables().Find("bgm");
    if (!v) return VarKind::Missing;
    if (v->tag == kTagInt) return VarKind::Integer;
    return v->tag == kTagString ? VarKind::String : VarKind::Missing;
}

// The result is empty for a missing variable, for an integer and for an empty string alike;
// BgmKind tells the three apart.
std::string SoundHost::BgmString() {
    const NamedValue* v = m_e.script.Variables().Find("bgm");
    return v && v->tag == kTagString ? v->s : std::string();
}

void SoundHost::SetBgmString(std::string_view v) {
    Variable(m_e.script.Variables(), "bgm").SetString(v);
}
void SoundHost::SetBgmInteger(int32_t v) {
    Variable(m_e.script.Variables(), "bgm").SetInt(v);
}

// Unlike BgmString, this keeps an empty string apart from no string: "cv" holding "" gives a
// value, while an absent or integer "cv" gives nullopt.
std::optional<std::string> SoundHost::Cv() {
    const NamedValue* v = m_e.script.Variables().Find("cv");
    if (!v || v->tag != kTagString) return std::nullopt;
    return v->s;
}

void SoundHost::SetCv(std::string_view v) {
    Variable(m_e.script.Variables(), "cv").SetString(v);
}

}  // namespace qor::adapters
