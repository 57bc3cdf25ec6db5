#pragma once
// Registration of the mailbox and gift components.

/// Registers the mailbox panel, its rows and counter, and the gift panels and player card.
void RegisterInboxTypes();
