// The routine scheduler behind engine::Task; only the main loop calls these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorin::engine::detail {

enum class RoutinePhase { Update, EndOfFrame, FixedStep };

// Resumes every routine whose wait is over in this phase.
void StepRoutines(RoutinePhase phase);
// Destroys every routine without resuming it.
void ResetRoutines();
// Whether the walks pass by routines whose time has not come without looking at them (on by
// default); off, every walk looks at every routine. Tests compare the two.
void PassWaitingOnTime(bool on);
// Number of routines alive (started and not finished or stopped).
size_t RoutineCount();
// Called whenever an object is freed, destroyed or turns active or inactive in the hierarchy
// (the routines' checks of their hosts rest on it).
void HierarchyChanged();
// The count HierarchyChanged moves on: while it stands, no object was freed or destroyed.
uint64_t HierarchyGeneration();

}  // namespace quorin::engine::detail
