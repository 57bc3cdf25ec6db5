#pragma once
// Registers the table's weapons and flights: bullets and nets, cannons and skill cannons, skill
// bullets, the killing shot, and the coin and win flights.

/// Registers the component types of fish/bullets, fish/cannons and fish/flights.
void RegisterWeaponTypes();
