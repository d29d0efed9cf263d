# a and b link each other.
set(LAYERS a b)
set(LAYER_a_DEPS b)
set(LAYER_a_FOLDERS ${ROOT}/a)
set(LAYER_b_DEPS a)
set(LAYER_b_FOLDERS ${ROOT}/b)
