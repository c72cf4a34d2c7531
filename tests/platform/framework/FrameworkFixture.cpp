/*
 * Routes WM_USER and WM_TIMER to the handlers that record them.
 */
#include "tests/platform/framework/FrameworkFixture.h"

DEFINE_RESPONSE_TABLE1(TRecorder, TWindow)
  EV_MESSAGE(WM_USER, EvUser),
  EV_MESSAGE(WM_TIMER, EvTimer),
END_RESPONSE_TABLE;
