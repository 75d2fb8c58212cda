# The layers of src/, lowest first. Each folder may use itself and the folders listed for it,
# nothing above: the build links each layer's library only to these, and check_layers.cmake
# fails the build on an #include that points elsewhere. main.cpp sits above every layer.
set(FORMULON_LAYERS platform bignum state eval screen workfile core)
set(FORMULON_USES_platform "")
set(FORMULON_USES_bignum platform)
set(FORMULON_USES_state bignum platform)
set(FORMULON_USES_eval state bignum platform)
set(FORMULON_USES_screen state bignum platform)
set(FORMULON_USES_workfile eval state bignum platform)
set(FORMULON_USES_core workfile screen eval state bignum platform)
