// A file of the platform's Linux side that calls the system around the OS
// layer: the layer check must refuse this tree.
#include <unistd.h>
