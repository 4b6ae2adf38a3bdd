#pragma once

#include <cstdint>

// Numbers both command families and the transport share. The pauses are
// timing requirements of the keyboard's firmware, not synchronisation: a
// command sent sooner is lost.

// Report ID of every feature report the keyboard understands.
inline constexpr uint8_t kFeatureReportId = 0x07;
// Before every feature report, and between a feature request and its reply.
inline constexpr int kFeaturePauseMs = 16;
// After a factory reset on the cable, before the next command.
inline constexpr int kResetPauseMs = 100;
// After a factory reset tunnelled through a receiver.
inline constexpr int kTunnelledResetPauseMs = 1600;
// Bit of an effect's configuration that marks per-key colours: only such
// effects send the chosen custom layout.
inline constexpr int kPerKeyLayoutBit = 0x100;
