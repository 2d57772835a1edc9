// The fixed vocabularies of the script language: the 255 command ids and names, the control
// keywords, the operators and the named constants defined at start.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace qor {

inline constexpr int kCommandCount = 255;
// Ids below this take the raw statement text; ids from it on take an argument list.
inline constexpr int kFirstArgumentCommand = 128;

// Command ids, named after their commands.
namespace cmd {
enum : int {
    nop = 0,
    debug,
    def,
    var,
    array,
    que,
    stack,
    pool,
    enque,
    deque,
    push,
    pop,
    pick,
    insp,
    delp,
    swap,
    global,
    title = 128,
    memo,
    menu,
    snap,
    mode,
    set,
    layer,
    msg,
    exit,
    pause,
    wait,
    call,
    ret,
    backtitle,
    float_,
    fnt,
    save,
    load,
    saveenable,
    savedisable,
    loadenable,
    loaddisable,
    skipenable,
    skipdisable,
    max,
    min,
    num,
    str,
    rand,
    clrbacklog,
    wbl = 159,
    wnd,
    btn,
    spr,
    ch,
    bg,
    anm,
    ss,
    gg,
    bgm,
    env,
    se,
    cv,
    bgmon = 176,
    bgmoff,
    envon,
    envoff,
    seon,
    seoff,
    cvon,
    cvoff,
    avi,
    movie,
    cls = 192,
    print,
    slct,
    fill,
    mono,
    ofs,
    scroll,
    move,
    ef,
    efex,
    bout,
    bin,
    wout,
    win,
    ud = 207,
    udwait,
    readal,
    wndon = 224,
    wndoff,
    chon,
    choff,
    bgon,
    bgoff,
    cgon,
    cgoff,
    ssset,
    ssreset,
    sson,
    ssoff,
    anmon,
    anmoff,
    anmenable,
    anmdisable,
    anmnum,
    btnset,
    btnreset,
    btnon,
    btnoff,
    btnenable,
    btndisable,
    rbtn,
    ggon,
    ggoff,
    raster,
    bmp,
    fall,
    filter,
};
}  // namespace cmd

// Name of a command id ("dummy" for the unused ids); empty outside 0-254.
std::string_view CommandName(int id);
// The command id of a name, or -1. "dummy" finds the first unused id.
int FindCommand(std::string_view name);

// Control keyword ids, in table order.
namespace kw {
enum : int {
    jp = 0,
    go,
    jsb,
    gsb,
    ret,
    if_,
    elif,
    else_,
    endi,
    sw,
    case_,
    df,
    ends,
    wh,
    cont,
    brk,
    endw,
    for_,
    endf,
    do_,
    untl,
    macro,
    endm,
};
}  // namespace kw
int FindKeyword(std::string_view name);

// Operator ids, in table order (assignments 0-5, 12-15 and 26; comparisons 20-25).
namespace op {
enum : int {
    addAssign = 0,
    subAssign,
    mulAssign,
    divAssign,
    modAssign,
    powAssign,
    add,
    sub,
    mul,
    div,
    mod,
    pow,
    andAssign,
    orAssign,
    xorAssign,
    notAssign,
    and_,
    or_,
    xor_,
    not_,
    eq,
    ne,
    le,
    ge,
    lt,
    gt,
    assign,
};
}  // namespace op
int FindOperator(std::string_view name);

struct NamedConstant {
    std::string_view name;
    int value;
};
// The integer constants defined at start, in their order.
std::span<const NamedConstant> StartConstants();

}  // namespace qor
