# b links a, but a includes b's header without linking b: linking it would close a cycle.
set(LAYERS a b)
set(LAYER_a_DEPS)
set(LAYER_a_FOLDERS ${ROOT}/a)
set(LAYER_b_DEPS a)
set(LAYER_b_FOLDERS ${ROOT}/b)
