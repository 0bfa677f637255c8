// The account-created mark: a successful creation sets it, and the next
// successful account download that finds the account list open asks the
// list to refresh and clears it, so that the list shows the new account
// with the identity the service gave it. Process-wide; any thread.
#pragma once

namespace orv {

void MarkAccountCreated();
bool AccountCreatedMarked();
// When the mark is set and the account list is open: posts the list its
// refresh request and clears the mark. Nothing otherwise.
void RefreshAccountListIfCreated();
// Clears the mark (a new client start, the tests).
void ClearAccountCreated();

}  // namespace orv
