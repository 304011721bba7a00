// The names a screen reader speaks for the controls of a window.
//
// The windows are built at fixed places: each field, list, slider or box has its caption beside it, a label
// on its left or above it, often a unit or a word that ends the sentence on its right ("Add [ ] blank pages
// at the beginning"). A control that has no accessible name of its own takes the text of the captions beside
// it, so that the words the window shows are the words it speaks and are written once, where the window
// places its captions. A box without a caption of its own on a page (a table with headings, a button with an
// arrow) takes its headings or its arrow's direction after the caption of the box it stands in. A combo box
// speaks its caption as its name and its item as its value, and not its item alone.
#pragma once

class QWidget;

namespace mergix {

// Names every control of `window` (on its own pages, not in windows of its own) that has no accessible name
// yet from the captions beside it. A control named already, by the window or by an earlier call, keeps its
// name.
void name_controls_by_captions(QWidget* window);

// From now on every combo box speaks its accessible name as its name and its item as its value. Call it
// before the combo boxes are made: a box a screen reader has met before keeps the way it spoke.
void speak_combo_box_captions();

} // namespace mergix
