#pragma once

#include "transfer/BlockTransfer.h"

namespace zanto {

// One chip family's four transfers (24Cxx: Access24, 93Cxx: Access93). The chip commands pick
// the family's object by DevFamily; each call reports through ErrFlag and the Host panels.
class ChipAccess {
public:
    virtual ~ChipAccess() = default;
    virtual void readSingle() = 0;   // Read_24Cxx_single / Read_93Cxx_single
    virtual void writeSingle() = 0;  // Write_24Cxx_single / Write_93Cxx_single
    virtual void readAll() = 0;      // Read_24Cxx_all / Read_93Cxx_all
    virtual void writeAll() = 0;     // Write_24Cxx_all / Write_93Cxx_all
    // The family's shared block transfers (verify, erase, blank check); none for stand-ins.
    virtual BlockTransfer* transfer() { return nullptr; }
    // Whether a chip of the family answers in the socket, and is not plainly smaller than the
    // device chosen: the connection check, power, a look that writes nothing, power off.
    // Panel 1 and ErrFlag 1 say what was found unless Present.
    virtual PresenceResult checkPresence() { return {}; }
    // The look above before Block Write, Erase and Byte Write (and reads where an empty socket
    // reads as data); the setting "CheckChip".
    virtual void setCheckChip(bool on) { (void)on; }
};

}  // namespace zanto
