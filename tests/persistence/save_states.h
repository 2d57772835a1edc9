// Saved-game records of varied states, for the round trips, the seed corpus and the tool's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "persistence/save_file.h"

namespace qortest {

// Builds SaveFile records in memory, with no disk access. FullSave fills the sections one by one
// and uses AddContainer for values that hold a list of their own, which it allocates so that
// callers can append to it at once. VariedSaves pairs names with smaller states, each aimed at one
// part of the format, and borrows its windows from FullSave. Each call builds new records, so a
// test may change what it gets.
inline qor::NamedValue& AddContainer(qor::NamedValueList& list, const std::string& name) {
    qor::NamedValue& c = list.Append(name, qor::kTagList);
    c.list = std::make_unique<qor::NamedValueList>();
    return c;
}

// Every section with something in it: nested frames, containers of each kind, a choice on
// screen, windows with each optional block, sprites, buttons and gauges with and without
// pictures.
inline qor::SaveFile FullSave() {
    using namespace qor;
    SaveFile s;
    // Values in these braces go by position, so a change in the order of the fields must be
    // followed here. The space after \xcd also ends the hex escape, which would otherwise take in
    // any hex digit that follows.
    s.header = {"\x91\xe6\x88\xea\x8f\xcd memo", "comment", "v_0012", "START", "sec", "blk", 42, 6};
    s.texts = {"\x82\xa0\x82\xa2\x82\xa4 page", "text(\"x\")"};
    s.channels = {1, 0, "bgm01", 2, "se03", 2, "env07"};
    s.state = {3, 1, 2, 0x20, 1, 1};
    s.frames = {{"top", "", "", "", 0},
                {"gsb", "SUB", "entry", "b1", 12},
                {"wh", "", "", "", 14},
                {"jsb", "", "local", "", 20},
                {"wh", "", "", "", 21}};
    NamedValueList& v = s.variables;
    v.AppendInt("count", -5);
    // 0.25 and 3.5 are exact in binary, so they can be compared with == after a round trip.
    v.Append("ratio").SetFloat(0.25f);
    v.AppendString("name", "\x96\xbc\x91\x4f");
    v.AppendString("empty", "");
    // q is filled before anything more is appended to v, so the reference is not needed across an
    // append to its own list.
    NamedValue& q = AddContainer(v, "queue");
    // Three elements share one name and differ in type, so only their order tells them apart.
    q.list->AppendInt("que", 1);
    q.list->AppendString("que", "two");
    q.list->Append("que").SetFloat(3.5f);
    AddContainer(v, "stk").list->AppendInt("stack", 9);
    AddContainer(v, "pl").list->AppendString("pool", "p");
    AddContainer(v, "drained");  // a queue emptied by "deque"
    // A plain value right after an empty container: a reader that took it for an element would
    // change both.
    v.AppendInt("after", 7);
    s.constants.AppendInt("MAX", 100);
    s.constants.AppendString("TITLE", "t");
    s.choices = {{100, 200, 300, 24, "\x82\xcd\x82\xa2"}, {100, 230, 300, 24, "no"}};
    SavedWindow plain;
    plain.core = {0, 0, 0, 1};
    plain.x = 10, plain.y = 400, plain.width = 780, plain.height = 190, plain.mix = -3;
    plain.boxX = 20, plain.boxY = 410, plain.boxWidth = 760, plain.boxHeight = 170;
    plain.boxColour = {17, 34, 51, 200};
    plain.boxOpacity = 200;
    plain.originX = 16, plain.originY = 12;
    plain.lineGap = 4, plain.charGap = 1, plain.lines = 4, plain.charsPerLine = 30;
    SavedWindow decorated = plain;
    decorated.frame = SavedWindowFrame{"wframe", -4, -6};
    decorated.clickIcon = SavedClickIcon{"click", 700, 160, 7, -1};
    decorated.pageIcon = SavedPageIcon{"page", 720, 160, 3};
    SavedWindow last = decorated;
    // 255 and 128 would turn negative if read as signed bytes.
    last.core = {255, 128, 1, 0};
    last.buttons = std::vector<SavedWindowButton>{{"wbtn_save", "save", 600, 10, "lbl_save", 4, 5},
                                                  {"wbtn_load", "load", 650, 10, "", 0, 0}};
    // The order matters to VariedSaves: it takes windows[0] as the one without optional blocks and
    // windows.back() as the one with buttons.
    s.windows = {plain, decorated, last};
    // The nameless entry in the middle must keep its place, or the third sprite would move up to
    // index 1.
    s.sprites = {{"bg01", 0, 0, 0, 0, 0, 0, 0, 0},
                 {"", 0, 0, 0, 0, 1, 2, 0, 0},
                 {"chara", 300, 80, 2, 1, 0, 1, 1, 0xFFFF}};
    s.effects = {1, 2, 0x00102030, 1, 3, 1, 2, 1, "filt", 2, -1};
    s.buttons = {{"btn", 40, 50, "\x8e\x9f\x82\xd6", 3, 4}, {"", 0, 0, "no picture", 0, 0}};
    s.gauges = {{{255, 0, 0, 0}, 10, 10, 200, 8, 0, 1, 0, 100, 60},
                {{0, 0, 255, 9}, 10, 30, 8, 200, -2, 0, 3, 50, 50}};
    return s;
}

// The named states the seed corpus is made from.
inline std::vector<std::pair<std::string, qor::SaveFile>> VariedSaves() {
    using namespace qor;
    std::vector<std::pair<std::string, SaveFile>> states;
    states.emplace_back("empty", SaveFile{});
    states.emplace_back("full", FullSave());

    SaveFile choice;
    choice.state.waitState = 0x20;
    choice.frames = {{"top", "", "", "", 0}};
    // The second number steps through 100, 130, 160 and 190.
    for (int i = 0; i < 4; ++i)
        choice.choices.push_back({50, 100 + 30 * i, 500, 26, "choice " + std::to_string(i)});
    choice.windows = {FullSave().windows[0]};
    states.emplace_back("choice", std::move(choice));

    SaveFile containers;
    NamedValueList& v = containers.variables;
    AddContainer(v, "first");
    AddContainer(v, "second").list->AppendInt("stack", 1);
    v.AppendInt("que", 5);  // not the stack's element: the name differs
    AddContainer(v, "third").list->AppendString("que", "");
    // -0.0f == 0.0f is true, so a lost sign shows only when the bits or the encoded bytes are
    // compared.
    containers.constants.Append("F").SetFloat(-0.0f);
    states.emplace_back("containers", std::move(containers));

    SaveFile frames;
    // Two gsb and two jsb frames follow each other, and the last frame has a kind that FullSave
    // does not use.
    frames.frames = {{"top", "", "", "", 0},  {"gsb", "A", "a", "", 1}, {"gsb", "B", "b", "x", 2},
                     {"jsb", "", "c", "", 3}, {"jsb", "", "d", "", 4},  {"wh", "", "", "", 5},
                     {"odd", "", "", "", 0}};
    states.emplace_back("frames", std::move(frames));

    SaveFile gauges;
    // For i from 0 to 4 the last number runs 0, 20, 40, 60, 80, and i % 4 gives 0, 1, 2, 3, 0.
    for (int i = 0; i < 5; ++i)
        gauges.gauges.push_back({{uint8_t(i), 2, 3, 4}, i, i, 100, 10, 0, 1, i % 4, 100, i * 20});
    gauges.windows = FullSave().windows;
    // emplace drops the two copied buttons but leaves the optional set, which differs from the
    // first window, where it is unset.
    gauges.windows.back().buttons.emplace();  // a "BTN" tag with no buttons
    states.emplace_back("gauges", std::move(gauges));
    return states;
}

}  // namespace qortest
