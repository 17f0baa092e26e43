/* The floor for a run that shows nothing: a Win32 GUI program that only returns. The start-up
 * benchmark compiles it with the build's own cross compiler, like bare_window.c. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE prev, LPWSTR cmd, int show) {
  (void)instance;
  (void)prev;
  (void)cmd;
  (void)show;
  return 0;
}
