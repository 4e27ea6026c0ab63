#pragma once

// What happened outside the line editor that it must act on when it next
// waits for a key.

// Called when Ctrl-C stopped a statement: the terminal then drops the input
// it held, and the editor drops what it read ahead of that.
void noteStatementInterrupted();
// Whether noteStatementInterrupted was called since the last call; clears it.
bool takeStatementInterrupted();

// Set by the SIGWINCH and SIGCONT handlers: the line must be drawn again.
void noteRedrawNeeded(int);
// Whether a redraw was asked for since the last takeRedrawRequest.
bool redrawRequested();
// Whether a redraw was asked for; clears the request.
bool takeRedrawRequest();
