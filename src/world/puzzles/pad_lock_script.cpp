/*
 * Registers the padlock component and an operation that does nothing.
 */
#include "world/puzzles/pad_lock_script.h"

void PadLockScript::Reflect(eng::TypeBuilder<PadLockScript>& t) { t.op("ShowPadLock", &PadLockScript::ShowPadLock); }
ENG_REGISTER_COMPONENT(PadLockScript);
