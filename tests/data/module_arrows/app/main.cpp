#include <iostream>
#include <netinet/in.h>
