// Keyboard use of a skinned window: which controls take the focus, in which order Tab visits
// them, when the focus cue shows, and what Tab, Enter and Space do. The manager
// (UIManagerKeys.cpp) applies these rules to every window alike; a window only names its main
// actions (CSkinManager::SetDefaultActions).
//
// The focus of one window, as a state machine:
//
//   | input                                   | focus afterwards                      | cue        |
//   |-----------------------------------------|---------------------------------------|------------|
//   | window created                          | none                                  | hidden     |
//   | Tab / Shift+Tab                         | next / previous tab stop after the    | shown      |
//   |                                         | focus in tree order, wrapping; from   |            |
//   |                                         | none the first / the last             |            |
//   | left button down on a control           | that control (as always)              | unchanged  |
//   | Space or Enter, focus on a tab stop     | unchanged; the control acts on it     | unchanged  |
//   |                                         | (a button is pressed, a box toggled)  |            |
//   | Enter, no usable focus                  | none; the window's first visible,     | unchanged  |
//   |                                         | enabled main action is pressed        |            |
//   | WM_UPDATEUISTATE with UISF_HIDEFOCUS    | unchanged                             | UIS_SET:   |
//   |                                         |                                       | hidden;    |
//   |                                         |                                       | UIS_CLEAR: |
//   |                                         |                                       | shown      |
//
// "Usable" is a tab stop that is still visible and enabled: a focus left on a control that
// has been hidden since (the button of a page that went away) or on a label the mouse pressed
// counts as none. Tab shows the cue the way Windows dialogs do, by WM_CHANGEUISTATE to the
// top-level window, which answers every window below it with WM_UPDATEUISTATE; until then a
// mouse user sees exactly the pixels the window always drew. The cue is a dotted focus
// rectangle (DrawFocusRect) over the focused control, drawn by the manager after the tree.
//
// Tab stops are the visible, enabled controls that take input: buttons (links, picture
// buttons, options and check boxes among them) and edit fields that can be written in. The
// order is the tree's, which every skin of ours writes in reading order: top to bottom, and
// left to right within a band.
#pragma once

#include <vector>

#include "ui/controls/UIControl.h"

namespace DuiLib {

// A control that Tab visits: it takes input by its kind, and is visible and enabled now.
bool IsTabStop(CControlUI* control);
// Whether a control of this kind takes the keyboard focus at all, visible or not.
bool TakesKeyboardFocus(CControlUI* control);
// Every control below `root` (itself included), in tree order.
std::vector<CControlUI*> ControlsInTreeOrder(CControlUI* root);
// The tab stop that follows (or precedes) `from` in tree order, wrapping round; `from` may
// be any control of the tree or nullptr (then the first, or the last). nullptr when the tree
// has no tab stop.
CControlUI* NextTabStop(CControlUI* root, CControlUI* from, bool forward);

}  // namespace DuiLib
