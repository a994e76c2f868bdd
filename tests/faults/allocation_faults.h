// Control of the provider's allocation seam from a test program: the program
// defines the hook the provider's fault variant looks for, counts the
// provider's C allocations and makes the chosen one fail.
#ifndef HALVET_TESTS_FAULTS_ALLOCATION_FAULTS_H
#define HALVET_TESTS_FAULTS_ALLOCATION_FAULTS_H

#include <cstdint>
#include <string>

namespace faults_test {

// The provider's fault variant as built: the shipped library's objects with
// the allocation seam, the only build of the library that asks for the hook.
const std::string& FaultVariantLibrary();

// Starts counting from 0 again; with `failAt` > 0 the allocation with that
// running number (1-based) fails, once. 0 fails none.
void ArmAllocationFault(std::uint64_t failAt);
// Allocations the provider asked for since the last ArmAllocationFault.
std::uint64_t AllocationCalls();
// Whether the armed failure happened.
bool AllocationFaultHit();
// True when the loaded provider binds to this program's hook (it has asked
// at least once since the program started).
bool HookReached();

}  // namespace faults_test

#endif
