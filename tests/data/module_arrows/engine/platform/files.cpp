#include <fcntl.h>
#include <unistd.h>

#include <string>
