#pragma once

// The numbered commands of the device worker's queue, in one place: those a
// device refresh queues itself and those the session queues for the pages.
enum WorkerCommand : int {
  kFirstRefreshCommand = 1,    // the first refresh of the run
  kArrivalCommand = 2,         // a keyboard interface arrived: refresh
  kRemovalCommand = 3,         // one went: refresh, queued macros dropped
  kReloadPagesCommand = 5,     // the stored data changed under the pages
  kSendLightCommand = 7,       // send the light settings (with the wait dialog)
  kSendKeyColoursCommand = 8,  // send the per-key colour table (with the wait dialog)
  kFactoryResetCommand = 10,   // restore the keyboard's defaults (with the wait dialog)
  kFirmwareCheckCommand = 13,  // read the firmware version, then look for a newer tool
};

// Whether a command runs without a configured keyboard present: a refresh
// is what finds one.
inline bool RunsWithoutKeyboard(int command) {
  return command == kFirstRefreshCommand || command == kArrivalCommand || command == kRemovalCommand;
}

// Commands whose page opened the wait dialog before queuing them.
inline bool ShowsWaitDialog(int command) {
  return command == kSendLightCommand || command == kSendKeyColoursCommand || command == kFactoryResetCommand;
}
