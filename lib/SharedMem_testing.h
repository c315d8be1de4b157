// Seams of the shared-block hand-over for tests, which hold one party at a point of its exchange to let
// another act there. Each hook is called on the thread of the party it holds; nullptr for none.
#pragma once

// Called by ReceiveSharedBlock between copying offered data and marking it taken.
void SetSharedBlockCopiedHook(void (*hook)());

// Called by a sender's Publish between writing its data and offering it.
void SetSharedBlockWrittenHook(void (*hook)());
