# a links b and includes b's header: layers.
set(LAYERS a b)
set(LAYER_a_DEPS b)
set(LAYER_a_FOLDERS ${ROOT}/a)
set(LAYER_b_DEPS)
set(LAYER_b_FOLDERS ${ROOT}/b)
