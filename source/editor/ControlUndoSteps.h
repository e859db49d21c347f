#pragma once

namespace kvane::editor
{
// Makes every user action on a control bound through kvane::ui's parameter
// bindings one named undo step of the shared helper (UndoSteps.h). The
// editor's construction calls it; calling it again changes nothing.
void installControlUndoSteps();
} // namespace kvane::editor
