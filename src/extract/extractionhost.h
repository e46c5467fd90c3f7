#pragma once

#include "platform/roles.h"

namespace tallowin {

// The roles a run's front-end plays for it: the input file list it reads, the results table it
// fills, the progress it shows and the busy pointer.
class ExtractionHost : public InputFiles,
                       public Results,
                       public ProgressDisplay,
                       public BusyIndicator {};

}  // namespace tallowin
