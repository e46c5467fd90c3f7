#pragma once

#include "platform/roles.h"

namespace tallowin {

// An extraction run plays every role: it reads the input file list, fills the results table
// under the two options, shows its progress and the busy pointer.
class ExtractionHost : public InputFiles,
                       public Results,
                       public ProgressDisplay,
                       public BusyIndicator {};

}  // namespace tallowin
