#pragma once

// The commands of the effects and transforms, which the Effects menu, the
// effects panel, the main window's keys and its Effects button hand to the
// main window's one dispatch. Part of the window's one list of identifiers
// (app/CommandIds.h).

#define QN_EFFECT_IDS(X)                                                                                     \
    X(kCmdBrightnessContrast, 32887)                                                                         \
    /* F6: the dispatch runs no effect for it. */                                                            \
    X(kCmdEffectNone, 32888)                                                                                 \
    /* Buttons of the effects panel that are never shown: no effect either. */                               \
    X(kCmdHiddenEffect1, 32890)                                                                              \
    X(kCmdHiddenEffect2, 32891)                                                                              \
    X(kCmdHiddenEffect3, 33046)                                                                              \
    X(kCmdBlurEffect, 32892)                                                                                 \
    X(kCmdFlipHorizontal, 32894)                                                                             \
    X(kCmdFlipVertical, 32895)                                                                               \
    X(kCmdRotateClockwise, 32896)                                                                            \
    X(kCmdRotateCounterClockwise, 32897)                                                                     \
    X(kCmdRotateHalf, 32898)                                                                                 \
    X(kCmdCustomRotate, 32899)                                                                               \
    X(kCmdInvert, 33024)                                                                                     \
    X(kCmdOpacity, 33025)

#ifndef QN_DEFINE_ID
#define QN_DEFINE_ID(name, value) constexpr int name = value;
#endif
QN_EFFECT_IDS(QN_DEFINE_ID)

// The Effects pop-up of the main window's Effects button, and the effects panel's "Other" drop-down.
constexpr int kMenuEffects = 180;
constexpr int kMenuOtherEffects = 285;

// Where the effects panel stands until the user moves it, from the main window's top-left
// corner: just left of the window, clear of the edit area.
constexpr int kEffectsPanelX = -90;
constexpr int kEffectsPanelY = 72;
