#pragma once
// Registration of the reusable interface component library with the component and behaviour
// registries: event sources, input relays, effect components, paging, lists, number widgets,
// gauges and spawners (and the engine's scroll, layout, input-field and effect widgets they
// build on), so scenes, templates and state graphs can name them.

/// Registers every component-library type. Idempotent.
void RegisterComponentLibraryTypes();
