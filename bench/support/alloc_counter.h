#pragma once
// Heap allocations made by this process so far (every operator new).
namespace bench {
long long Allocations();
}
